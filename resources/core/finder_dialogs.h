// Dialog template of the file finder.
#pragma once

#include "platform/core/resources.h"

namespace elvano::resources {

// Control ids of the file finder.
namespace finder {
constexpr int Mask = 100;
constexpr int WholeDrive = 52;
constexpr int WorkDirectory = 53;
constexpr int CurrentPath = 54;
constexpr int ShowInfos = 700;
constexpr int QuickSearch = 800;
constexpr int Start = 200;
constexpr int End = 2;
constexpr int Results = 500;
constexpr int Status = 60;
constexpr int Directory = 50;
}  // namespace finder

const platform::DialogTemplate& fileFinderDialog();  // 132 / 232

}  // namespace elvano::resources
