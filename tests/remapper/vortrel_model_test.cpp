// VORTREL against its model: short seeded random runs (the benchmark target
// runs a million requests). A difference names the seed and the step.
#include <gtest/gtest.h>

#include "tests/remapper/vortrel_model.h"

namespace vortrel::test {
namespace {

TEST(Model, EveryAnswerOfARandomRunIsTheModels) {
    for (uint32_t seed : {1u, 2u, 3u, 20261224u}) {
        const std::string difference = RunAgainstModel(seed, 3000);
        EXPECT_TRUE(difference.empty()) << difference;
    }
}

}  // namespace
}  // namespace vortrel::test
