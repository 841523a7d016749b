#pragma once
// Statement tests run once per date dialect: the parameter is the date quote
// (e.g. "'" or "#"), set for the test and put back after it.

#include "core/Globals.h"

#include <gtest/gtest.h>

namespace qvtest {

class DateDialectTest : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override
    {
        m_oldQuote = qv::gBase.gsDateQuote;
        qv::gBase.gsDateQuote = QString::fromLatin1(GetParam());
    }
    void TearDown() override { qv::gBase.gsDateQuote = m_oldQuote; }
    // A date literal in the dialect under test.
    static QString d(const char *text)
    {
        return qv::gBase.gsDateQuote + QString::fromLatin1(text) + qv::gBase.gsDateQuote;
    }

private:
    QString m_oldQuote;
};

} // namespace qvtest
