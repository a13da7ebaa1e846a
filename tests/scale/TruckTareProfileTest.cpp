// The simulated truck with a tare: loaded on one pass, back unloaded on the next, so a
// demo can take a gross weight and then a tare from the same scale.
#include "WeightProfile.h"

#include <gtest/gtest.h>

using zelta::sim::WeightProfile;

TEST(TruckTareProfile, EverySecondPassIsTheTruckBackUnloaded) {
    const auto parsed = WeightProfile::parse(QStringLiteral("truck:32000:100:14800"));
    ASSERT_TRUE(parsed.has_value());
    WeightProfile truck = *parsed;
    EXPECT_EQ(truck.at(5).weight, 0);
    EXPECT_EQ(truck.at(60).weight, 32000); // loaded, standing still
    EXPECT_TRUE(truck.at(60).stable);
    EXPECT_EQ(truck.at(95).weight, 0);      // gone
    EXPECT_EQ(truck.at(160).weight, 14800); // back unloaded
    EXPECT_TRUE(truck.at(160).stable);
    EXPECT_LT(truck.at(185).weight, 14800); // driving off
    EXPECT_EQ(truck.at(260).weight, 32000); // the next load
    // Without a tare every pass is loaded, as before.
    WeightProfile plain = WeightProfile::truck(32000, 100);
    EXPECT_EQ(plain.at(160).weight, 32000);
}

TEST(TruckTareProfile, ATareMustWeighLessThanTheLoadedTruck) {
    for (const char* bad : {"truck:32000:30:0", "truck:32000:30:-5", "truck:32000:30:32000",
                            "truck:32000:30:x", "truck:32000:30:100:1"})
        EXPECT_FALSE(WeightProfile::parse(QString::fromLatin1(bad)).has_value()) << bad;
}
