// SPDX-License-Identifier: GPL-3.0-or-later
#include "keying/rig_models.h"

#include <hamlib/rig.h>

#include <algorithm>
#include <tuple>

namespace tarnwick {

namespace {

// Builds the list by a callback: ListRigModels has Hamlib load its backends and then call Add for
// each model, with the vector handed through as an untyped pointer, and sorts what was gathered. A
// maker or model name that is null becomes an empty string.
int Add(const struct rig_caps* caps, rig_ptr_t data) {
  auto& models = *static_cast<std::vector<RigModel>*>(data);
  models.push_back(RigModel{static_cast<int>(caps->rig_model),
                            caps->mfg_name != nullptr ? caps->mfg_name : "",
                            caps->model_name != nullptr ? caps->model_name : ""});
  return 1;  // go on
}

}  // namespace

std::vector<RigModel> ListRigModels() {
  // Hamlib otherwise writes what it loads on stderr.
  rig_set_debug(RIG_DEBUG_NONE);
  rig_load_all_backends();
  std::vector<RigModel> models;
  rig_list_foreach(Add, &models);
  // The model number comes last as a tie-break, so models with the same maker and name still get a
  // fixed order.
  std::sort(models.begin(), models.end(), [](const RigModel& a, const RigModel& b) {
    return std::tie(a.maker, a.name, a.model) < std::tie(b.maker, b.name, b.model);
  });
  return models;
}

}  // namespace tarnwick
