#pragma once
// Draws the car pictures as SVG text: a side view facing right whose body colour, length, height and
// tyres come from the catalogue record, with details that grow with the level: a racing stripe from
// level 5, a second from 15, the spoiler of the record, a star on the door from 30, gold rims and a
// bonnet flash from 40. The faded picture (a lent or grabbed car) is the same car in grey, see-through.

#include "game/garage/CarTemplates.h"

#include <string>

namespace pitlane::tools {

std::string CarSvg(const garage::CarTemplateData& car, bool faded);

} // namespace pitlane::tools
