#pragma once

// A data module connected to a throwaway database of the test's kind, with
// the clock pinned: what a rule test needs, and nothing with widgets.

#include "support/TestDb.h"

#include "data/DMPas.h"
#include "data/DbHelpers.h"

#include <gtest/gtest.h>

#include <QSqlQuery>
#include <memory>

class DataModuleFixture : public ::testing::TestWithParam<DatabaseKind>
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_SERVER(GetParam());
        db = std::make_unique<TTestDb>(GetParam());
        dm = std::make_unique<TDM1>();
        ASSERT_TRUE(dm->ConnectDatabase(db->settings())) << dm->ConnectError().toStdString();
        SetServerNowOverride(QDateTime(QDate(2026, 12, 11), QTime(9, 30, 5)));
    }

    void TearDown() override
    {
        SetServerNowOverride({});
        dm.reset();
    }

    // Runs a statement on the test's own connection (not the module's).
    void exec(const QString &sql, const QVariantList &values = {}) { db->conn().Execute(sql, values); }
    QVariant single(const QString &sql, const QVariantList &values = {})
    {
        return db->conn().SingleValue(sql, values);
    }

    std::unique_ptr<TTestDb> db;
    std::unique_ptr<TDM1> dm;
};
