#pragma once
// Where the store list comes from: the head-office table `store` (database
// mode) or the file ip.txt (file mode), chosen by DBProvider. The head-office
// catalog, logins and port are settings with the long-standing defaults.

#include <QString>

namespace qv {

struct StoreListDbSettings {
    QString provider;                                 // DBProvider, upper-cased
    QString server;                                   // DBSource
    QString port;                                     // DBPort; "" = 5432 (PostgreSQL) / the driver's (SQL Server)
    QString catalog = QStringLiteral("VHQ");          // HQCatalog
    QString loginPG = QStringLiteral("KXSA");         // HQLoginPG
    QString loginSQL = QStringLiteral("kxsa");        // HQLoginSQL
    QString password;                                 // DBPWD, deciphered

    // Reads section PARAM of the settings file (empty values keep the defaults).
    static StoreListDbSettings fromIni(const QString &iniFile);

    bool isPostgres() const { return provider == QLatin1String("PGSQL"); }
    // "PGSQL" or "SQL" select the head-office table; anything else the file.
    bool databaseMode() const { return isPostgres() || provider == QLatin1String("SQL"); }

    // The connection string in the ADO / ODBC form. Values that would change its
    // meaning (";", braces, blanks at either end) are enclosed in braces, so a
    // server or password can never add keys of its own.
    QString connectionString() const;
};

// The query of the store list, in the order of the zones and the list.
QString storeListSql();

// Password cell of a store row added in the window (NewStorePwd, default "8527").
QString newStorePassword(const QString &iniFile);

// One value of a connection string, braced when it needs to be.
QString connectionValue(const QString &value);

} // namespace qv
