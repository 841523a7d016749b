// libFuzzer target: received bytes cut into pieces at arbitrary points go
// through the reply framer, the field parser and the record splitters.
#include "core/AppError.h"
#include "core/StoreProtocol.h"
#include "platform/Big5.h"

#include <cstdint>
#include <cstdlib>

using namespace qv;

#define CHECK(c) do { if (!(c)) std::abort(); } while (0)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte chooses the piece sizes; the rest is what the socket received.
    const unsigned pattern = data[0];
    const QByteArray input(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    ReplyFramer framer;
    QByteArray rebuilt;
    qsizetype pos = 0;
    unsigned step = pattern;
    while (pos < input.size()) {
        step = step * 1103515245u + 12345u;
        const qsizetype n = qMin<qsizetype>(input.size() - pos, 1 + (step >> 16) % 17);
        for (const QByteArray &frame : framer.feed(input.mid(pos, n))) {
            CHECK(!frame.contains(StoreProtocol::kETX));
            rebuilt += frame;
            rebuilt += StoreProtocol::kETX;

            const StoreReply r = StoreReply::parse(frame);
            const QString whole = Big5::decode(frame);
            CHECK(r.text() == whole);
            CHECK(r.code.size() <= 2 && r.command.size() <= 6 && r.appId.size() <= 4);
            CHECK(r.data == (whole.size() > 18 ? whole.mid(18) : QString()));
            if (whole.size() >= 12)
                CHECK(r.code == whole.mid(10, 2));

            const SelectRows with = splitSelectData(r.data, true);
            const SelectRows without = splitSelectData(r.data, false);
            CHECK(with.columnCount >= 1 && with.columnCount == without.columnCount);
            CHECK(with.rows.size() >= without.rows.size());
            for (const QStringList &row : with.rows)
                CHECK(row.size() == with.columnCount);
            splitEtxRecords(r.data);
            StoreProtocol::leadingNumber(r.data);
        }
        pos += n;
    }
    rebuilt += framer.held();
    CHECK(rebuilt == input);

    // Whatever text a caller passes either travels unchanged or is refused.
    const QString text = Big5::decode(input);
    try {
        const QByteArray req = StoreProtocol::buildRequest(QStringLiteral("QV71"), QStringLiteral("SELECT"),
                                                           QStringLiteral("00"), text);
        CHECK(req.endsWith(StoreProtocol::kETX) && req.count(StoreProtocol::kETX) == 1);
        CHECK(Big5::decode(req.mid(12, req.size() - 13)) == text);
    } catch (const AppError &) {
    }
    return 0;
}
