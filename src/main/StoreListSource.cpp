/*
 * Builds the head-office database settings from section PARAM of the settings file and turns them
 * into an ADO / ODBC connection string. Every value goes through connectionValue before it is
 * joined in. The provider decides the form: PGSQL gives an ODBC PostgreSQL string, and anything
 * else gives an SQLOLEDB string. The file also supplies the store-list query and the password for
 * new store rows.
 */
#include "StoreListSource.h"

#include "core/basBase.h"

namespace qv {

namespace {
// A key that is present but blank counts as missing, so it also yields def.
QString iniOr(const QString &ini, const char *key, const QString &def)
{
    const QString v = GetIni(ini, QStringLiteral("PARAM"), QString::fromLatin1(key));
    return v.isEmpty() ? def : v;
}
} // namespace

StoreListDbSettings StoreListDbSettings::fromIni(const QString &iniFile)
{
    StoreListDbSettings s;
    const QString param = QStringLiteral("PARAM");
    // Upper-cased so that "pgsql" or "Sql" still match isPostgres and databaseMode.
    s.provider = GetIni(iniFile, param, QStringLiteral("DBProvider")).toUpper();
    s.server = GetIni(iniFile, param, QStringLiteral("DBSource"));
    s.port = GetIni(iniFile, param, QStringLiteral("DBPort"));
    // Each fallback is the member's own initializer, so a missing key leaves the default such as
    // "VHQ".
    s.catalog = iniOr(iniFile, "HQCatalog", s.catalog);
    s.loginPG = iniOr(iniFile, "HQLoginPG", s.loginPG);
    s.loginSQL = iniOr(iniFile, "HQLoginSQL", s.loginSQL);
    s.password = DecryptDBPWD(GetIni(iniFile, param, QStringLiteral("DBPWD")));
    return s;
}

QString connectionValue(const QString &value)
{
    // A value is passed as it is only with no ";", "{" or "}" and no blanks at either end.
    // Examples: "ab;c" gives "{ab;c}", "a}b" gives "{a}}b}", and " x" gives "{ x}".
    const bool plain = !value.contains(u';') && !value.contains(u'{') && !value.contains(u'}')
                       && value == value.trimmed();
    if (plain)
        return value;
    // The doubled "}" keeps a brace inside the value from closing the braced value early.
    return u'{' + QString(value).replace(QStringLiteral("}"), QStringLiteral("}}")) + u'}';
}

QString StoreListDbSettings::connectionString() const
{
    if (isPostgres()) {
        // A blank or all-space port becomes 5432; any other port is used trimmed.
        const QString p = port.trimmed().isEmpty() ? QStringLiteral("5432") : port.trimmed();
        return QStringLiteral("DRIVER={PostgreSQL Unicode};PORT=") + connectionValue(p) + QStringLiteral(";")
               + QStringLiteral("SERVER=") + connectionValue(server) + QStringLiteral(";")
               + QStringLiteral("DATABASE=") + connectionValue(catalog) + QStringLiteral(";")
               + QStringLiteral("UID=") + connectionValue(loginPG) + QStringLiteral(";")
               + QStringLiteral("PWD=") + connectionValue(password);
    }
    // For SQL Server the port follows the server after a comma: server "hq" and port "1433" give
    // "hq,1433", which is then braced as one value if needed.
    QString source = server;
    if (!port.trimmed().isEmpty())
        source += u',' + port.trimmed();
    return QStringLiteral("Provider=SQLOLEDB;") + QStringLiteral("Data Source=") + connectionValue(source)
           + QStringLiteral(";") + QStringLiteral("Initial Catalog=") + connectionValue(catalog) + QStringLiteral(";")
           + QStringLiteral("User ID=") + connectionValue(loginSQL) + QStringLiteral(";")
           + QStringLiteral("Password=") + connectionValue(password);
}

QString storeListSql()
{
    return QStringLiteral("select StoreID , IPAddr , Remark from store ") + QStringLiteral(" order by zoneno , listno ");
}

QString newStorePassword(const QString &iniFile) { return iniOr(iniFile, "NewStorePwd", QStringLiteral("8527")); }

} // namespace qv
