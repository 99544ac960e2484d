/*
 * Round-trips an empty package through its bytes and checks that its body survives.
 */
#include "exchange/word/DocxPackage.h"

#include <gtest/gtest.h>

using namespace korvo::word;

TEST(DocxPackage, EmptyRoundTrip)
{
    DocxPackage p = DocxPackage::createEmpty();
    DocxPackage q = DocxPackage::fromBytes(p.toBytes());
    EXPECT_TRUE(q.body());
}
