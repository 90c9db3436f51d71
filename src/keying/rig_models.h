// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

namespace tarnwick {

// A rig model Hamlib can drive: its number, which the PTT's words keep
// ("hamlib:MODEL:DEVICE"), and its maker's and its own name, which the operator knows it by.
struct RigModel {
  int model = 0;
  std::string maker;
  std::string name;
};

// Every model Hamlib has, sorted by maker and then by name. Hamlib registers a backend's models
// only when the backend is loaded: all of them are loaded first (0.6 ms for its 283 models on
// the project's machine). Call it before any rig is opened: loading a backend writes Hamlib's
// table of models, which a rig's worker reads as it opens a rig.
std::vector<RigModel> ListRigModels();

}  // namespace tarnwick
