// Password hashes: the system's own verify; hashes with heavier settings than the system's own, which
// can only come from elsewhere, never match and are not even computed.
#include "app/PasswordHasher.h"

#include <gtest/gtest.h>

using namespace korvo::app;

TEST(PasswordHasher, OwnHashesVerify)
{
    for (const auto cost : {PasswordHasher::Cost::Minimal, PasswordHasher::Cost::Interactive}) {
        PasswordHasher::setCost(cost);
        const QString hash = PasswordHasher::hash(QStringLiteral("秘密"));
        EXPECT_TRUE(PasswordHasher::withinOwnCost(hash)) << hash.toStdString();
        EXPECT_TRUE(PasswordHasher::verify(hash, QStringLiteral("秘密")));
        EXPECT_FALSE(PasswordHasher::verify(hash, QStringLiteral("秘")));
    }
    PasswordHasher::setCost(PasswordHasher::Cost::Minimal);
}

TEST(PasswordHasher, HeavierSettingsThanOurOwnNeverMatch)
{
    // The salt and hash of a real minimal-cost hash with its settings replaced.
    PasswordHasher::setCost(PasswordHasher::Cost::Minimal);
    const QString own = PasswordHasher::hash(QStringLiteral("x"));
    const QString tail = own.section(QLatin1Char('$'), 4); // salt$hash
    const char* settings[] = {
        "m=4194304,t=2,p=1",        // 4 GiB of memory
        "m=65536,t=4000000000,p=1", // passes that never end
        "m=65536,t=2,p=8",          // lanes
        "m=65536,t=2",              // incomplete
        "m=x,t=2,p=1",
        "m=99999999999999999999,t=2,p=1",
    };
    for (const char* s : settings) {
        const QString forged = QStringLiteral("$argon2id$v=19$%1$%2").arg(QLatin1String(s), tail);
        EXPECT_FALSE(PasswordHasher::withinOwnCost(forged)) << s;
        EXPECT_FALSE(PasswordHasher::verify(forged, QStringLiteral("x"))) << s;
    }
    EXPECT_FALSE(
        PasswordHasher::verify(QStringLiteral("$argon2id$v=16$m=8,t=1,p=1$") + tail, QStringLiteral("x")));
    EXPECT_FALSE(PasswordHasher::verify(QStringLiteral("$argon2id$"), QStringLiteral("x")));
}
