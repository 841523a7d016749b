// The receipt window reads some fifty per-user settings at load, each a fresh
// read of the settings file; passwords are deciphered at every store login.
#include "core/basBase.h"
#include "platform/UserSettings.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace qv;

// Fills four sections S0 to S3 with 50 keys each, then times reading the last key of the last
// section.
static void BM_GetSettingFrom200Keys(benchmark::State &state)
{
    QTemporaryDir dir;
    UserSettings::setFilePath(dir.filePath("registry.ini"));
    for (int s = 0; s < 4; ++s)
        for (int k = 0; k < 50; ++k)
            SaveSetting("QV71", QStringLiteral("S%1").arg(s), QStringLiteral("Key%1").arg(k), QStringLiteral("value %1").arg(k));
    // Only the read is timed; the 200 saves above are not.
    for (auto _ : state)
        benchmark::DoNotOptimize(GetSetting("QV71", "S3", "Key49"));
    UserSettings::setFilePath({});
}
BENCHMARK(BM_GetSettingFrom200Keys);

// Rewrites Key100 among 200 keys, each time with a new number, so that every save stores a changed
// value.
static void BM_SaveSettingIn200Keys(benchmark::State &state)
{
    QTemporaryDir dir;
    UserSettings::setFilePath(dir.filePath("registry.ini"));
    for (int k = 0; k < 200; ++k)
        SaveSetting("QV71", "S", QStringLiteral("Key%1").arg(k), "x");
    int n = 0;
    for (auto _ : state)
        SaveSetting("QV71", "S", "Key100", QString::number(n++));
    UserSettings::setFilePath({});
}
BENCHMARK(BM_SaveSettingIn200Keys);

// Encrypts once outside the loop, so only the decryption is timed.
static void BM_DecryptPassword(benchmark::State &state)
{
    const QString stored = EncryptForIni(QStringLiteral("Store-Pwd-1234"));
    for (auto _ : state)
        benchmark::DoNotOptimize(DecryptFromIni(stored));
}
BENCHMARK(BM_DecryptPassword);

// Times Encrypt on a 16-character Chinese string, with QW_ZAP as its second argument.
static void BM_EncryptChinese16(benchmark::State &state)
{
    const QString text = QStringLiteral("中文密碼測試中文密碼測試中文密碼");
    for (auto _ : state)
        benchmark::DoNotOptimize(Encrypt(text, QStringLiteral("QW_ZAP")));
}
BENCHMARK(BM_EncryptChinese16);
