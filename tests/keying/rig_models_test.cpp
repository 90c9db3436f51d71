// SPDX-License-Identifier: GPL-3.0-or-later
// The rig models of the Hamlib installed, as the PTT dialog offers them.
#include "keying/rig_models.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>

namespace tarnwick {
namespace {

TEST(RigModelsTest, EveryModelHamlibHasIsListedByMakerAndName) {
  const std::vector<RigModel> models = ListRigModels();
  // Hundreds once every backend is loaded; the dummy rig alone before.
  ASSERT_GT(models.size(), 100u);
  const auto has = [&](int model, const char* maker, const char* name) {
    return std::any_of(models.begin(), models.end(), [&](const RigModel& m) {
      return m.model == model && m.maker == maker && m.name == name;
    });
  };
  EXPECT_TRUE(has(1, "Hamlib", "Dummy"));
  EXPECT_TRUE(has(2, "Hamlib", "NET rigctl"));
  EXPECT_TRUE(std::is_sorted(models.begin(), models.end(), [](const auto& a, const auto& b) {
    return std::tie(a.maker, a.name) < std::tie(b.maker, b.name);
  }));
  std::set<int> numbers;
  for (const RigModel& m : models) {
    EXPECT_TRUE(numbers.insert(m.model).second) << m.model << " twice";
    EXPECT_FALSE(m.maker.empty()) << m.model;
    EXPECT_FALSE(m.name.empty()) << m.model;
  }
  // Listed again, the same.
  const std::vector<RigModel> again = ListRigModels();
  EXPECT_EQ(again.size(), models.size());
}

}  // namespace
}  // namespace tarnwick
