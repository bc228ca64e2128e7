/*
 * Builds one car picture by appending SVG fragments to a string, working out all coordinates from
 * a few proportions first. SVG paints in document order, so the shadow comes first, then the body,
 * its windows and trim, and the wheels last, over the body's lower edge. The level switches
 * details on by thresholds, while the faded flag swaps colours for greys and wraps the drawing in
 * a translucent group. The result depends only on the two arguments.
 */
#include "CarArt.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace pitlane::tools {

namespace {

// Channels are clamped to 0..1 before scaling, so each fits two hex digits; 0.5 becomes 127.5,
// rounds to 128 and prints as 80. Alpha is dropped.
std::string Hex(const engine::Color& c) {
    auto channel = [](float v) { return static_cast<int>(std::lround(engine::Clamp01(v) * 255)); };
    return fmt::format("#{:02X}{:02X}{:02X}", channel(c.r), channel(c.g), channel(c.b));
}

// Linear blend: t = 0 gives a, t = 1 gives b, and t itself is not clamped. Darkening a channel of
// 0.8 by 0.45 towards black gives 0.44. The result is opaque whatever the inputs' alpha.
engine::Color Mix(const engine::Color& a, const engine::Color& b, float t) {
    return engine::Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}

// Brightness-weighted grey; the weights add up to 1, so white stays white and black stays black.
engine::Color Grey(const engine::Color& c) {
    float y = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
    return engine::Color{y, y, y, 1};
}

} // namespace

std::string CarSvg(const garage::CarTemplateData& car, bool faded) {
    const int level = car.level;
    const engine::Color white{1, 1, 1, 1}, black{0, 0, 0, 1};
    engine::Color body = faded ? Grey(car.color) : car.color;
    const std::string bodyHex = Hex(body), dark = Hex(Mix(body, black, 0.45f)),
                      light = Hex(Mix(body, white, 0.45f));

    // Proportions from the record: longer and lower cars as the level climbs, bigger tyres.
    const float length = std::clamp(car.boxSize.z / 5.0f, 0.6f, 1.0f) * 108;
    // The car is centred on x = 64. A boxSize.z of 4 gives 0.8 * 108 = 86.4, so it spans 20.8 to
    // 107.2; the clamp limits the length to 64.8..108, which keeps it inside the 128 wide view.
    const float x0 = 64 - length / 2, x1 = 64 + length / 2;
    // SVG's y axis points down, so smaller values are higher. This is both the lower edge of the
    // body and the height of the wheel centres.
    const float bottom = 90;
    const float belt = 70;
    // A boxSize.y of 1 or more puts the roof at 50, one of 0.6 or less at 54.
    const float roof = belt - 10 - std::clamp(car.boxSize.y, 0.6f, 1.0f) * 10; // lower bodies, lower roofs
    // The radius stays within 10.5..14; a tireRadius of 0.32 gives 0.8 * 14 = 11.2.
    const float wheel = std::clamp(car.tireRadius / 0.4f, 0.75f, 1.0f) * 14;
    const float frontWheel = x1 - length * 0.2f, rearWheel = x0 + length * 0.22f;
    const float cabinFrom = x0 + length * 0.3f, cabinTo = x0 + length * 0.68f;

    // Cropped to the car, so it fills the width of a square space.
    std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 38 128 74">)";
    svg += "\n";
    // Opacity on the group fades the finished picture as a whole, so overlapping shapes do not
    // show through each other. The group must be closed under the same condition at the end.
    if (faded) svg += R"(<g opacity="0.55">)";
    // The shadow reaches 4 past each bumper. With the largest wheel its centre is at y = 103 and
    // its lower edge at 108, above the view's end at 112.
    svg += fmt::format(R"(<ellipse cx="64" cy="{:.1f}" rx="{:.1f}" ry="5" fill="#000000" opacity="0.3"/>)",
                       bottom + wheel - 1, length / 2 + 4);
    svg += "\n";
    // The body: bonnet, windscreen, roof, rear window, boot, bumpers.
    svg += fmt::format(
        R"(<path d="M{0:.1f} {1:.1f} L{0:.1f} {2:.1f} Q{0:.1f} {3:.1f} {4:.1f} {3:.1f} L{5:.1f} {3:.1f} L{6:.1f} {7:.1f} Q{8:.1f} {9:.1f} {10:.1f} {9:.1f} L{11:.1f} {9:.1f} Q{12:.1f} {9:.1f} {13:.1f} {7:.1f} L{14:.1f} {3:.1f} L{15:.1f} {16:.1f} Q{17:.1f} {16:.1f} {17:.1f} {2:.1f} L{17:.1f} {1:.1f} Z" fill="{18}" stroke="{19}" stroke-width="2.5" stroke-linejoin="round"/>)",
        x0, bottom, belt + 4, belt - 4, x0 + 6, cabinFrom - 4, cabinFrom + 4, roof + 6, cabinFrom + 6, roof,
        cabinFrom + 12, cabinTo - 10, cabinTo - 4, cabinTo + 2, cabinTo + 10, x1 - 6, belt - 2, x1, bodyHex,
        dark);
    svg += "\n";
    // Windows.
    svg += fmt::format(
        R"(<path d="M{0:.1f} {1:.1f} L{2:.1f} {3:.1f} L{4:.1f} {3:.1f} L{4:.1f} {1:.1f} Z M{5:.1f} {1:.1f} L{5:.1f} {3:.1f} L{6:.1f} {3:.1f} L{7:.1f} {1:.1f} Z" fill="{8}" stroke="{9}" stroke-width="1.5"/>)",
        cabinFrom + 3, belt - 5, cabinFrom + 11, roof + 4, x0 + length * 0.49f, x0 + length * 0.51f,
        cabinTo - 8, cabinTo + 5, faded ? "#D8D8D8" : "#BFE6FF", dark);
    svg += "\n";
    // A shine along the top of the body.
    svg += fmt::format(
        R"(<path d="M{:.1f} {:.1f} L{:.1f} {:.1f}" stroke="{}" stroke-width="2.5" stroke-linecap="round" opacity="0.8"/>)",
        x0 + 6, belt - 1, cabinFrom - 4, belt - 1, light);
    svg += "\n";
    // Stripes along the side: one from level 5, two from 15.
    const engine::Color stripe =
        faded ? engine::Color{0.9f, 0.9f, 0.9f, 1} : Mix(white, body, level >= 25 ? 0.0f : 0.1f);
    // The level tests are cumulative, not alternatives: level 20 passes this one and the next. The
    // bars cover y 75..79 and 81..83.5, so a gap stays between them.
    if (level >= 5)
        svg += fmt::format(R"(<rect x="{:.1f}" y="{:.1f}" width="{:.1f}" height="4" fill="{}"/>)", x0 + 2,
                           belt + 5, length - 4, Hex(stripe));
    if (level >= 15)
        svg += fmt::format(R"(<rect x="{:.1f}" y="{:.1f}" width="{:.1f}" height="2.5" fill="{}"/>)", x0 + 2,
                           belt + 11, length - 4, Hex(stripe));
    // The bonnet flash from 40.
    if (level >= 40)
        svg += fmt::format(R"(<path d="M{:.1f} {:.1f} L{:.1f} {:.1f} L{:.1f} {:.1f} Z" fill="{}"/>)", x1 - 4,
                           belt + 2, cabinTo + 14, belt - 1, x1 - 2, belt - 1, faded ? "#BBBBBB" : "#FFD23F");
    svg += "\n";
    // The spoiler of the record.
    if (car.spoiler)
        svg += fmt::format(
            R"(<path d="M{0:.1f} {1:.1f} L{2:.1f} {3:.1f} M{4:.1f} {3:.1f} L{5:.1f} {3:.1f}" stroke="{6}" stroke-width="4" stroke-linecap="round"/>)",
            x0 + 8, belt - 3, x0 + 6, belt - 13, x0 - 1, x0 + 14, dark);
    // A star on the door from 30.
    if (level >= 30) {
        const float cx = x0 + length * 0.5f, cy = belt + 12;
        std::string star;
        // Ten points a tenth of a turn apart, alternating between radius 7 and 3, make five tips.
        // The start angle of minus a quarter turn points up because y grows downwards: point 0 is
        // at cy - 7, point 5 at cy + 3.
        for (int i = 0; i < 10; ++i) {
            float a = -1.5708f + static_cast<float>(i) * 0.6283f;
            float r = i % 2 == 0 ? 7.0f : 3.0f;
            star += fmt::format("{}{:.1f} {:.1f} ", i == 0 ? "M" : "L", cx + std::cos(a) * r,
                                cy + std::sin(a) * r);
        }
        svg += fmt::format(R"(<path d="{}Z" fill="{}" stroke="{}" stroke-width="1"/>)", star,
                           faded ? "#EEEEEE" : "#FFFFFF", dark);
    }
    // Lights.
    svg += fmt::format(R"(<rect x="{:.1f}" y="{:.1f}" width="4" height="5" rx="1.5" fill="{}"/>)", x1 - 4,
                       belt - 1, faded ? "#DDDDDD" : "#FFF3B0");
    svg += fmt::format(R"(<rect x="{:.1f}" y="{:.1f}" width="3" height="5" rx="1.5" fill="{}"/>)", x0 + 1,
                       belt, faded ? "#999999" : "#E8415B");
    svg += "\n";
    // Wheels: tyre, rim (gold from 40), hub; more spokes as the level climbs.
    const std::string rim = faded ? "#BBBBBB" : level >= 40 ? "#F2C230" : level >= 20 ? "#E6EAF0" : "#AEB6C2";
    // The highest threshold is tested first: level 35 gets 6, level 20 gets 5. Below 10 the count
    // is 0, so the spoke loop and its division by the count never run.
    const int spokes = level >= 30 ? 6 : level >= 10 ? 5 : 0;
    for (float cx : {rearWheel, frontWheel}) {
        svg +=
            fmt::format(R"(<circle cx="{:.1f}" cy="{:.1f}" r="{:.1f}" fill="#1E2127"/>)", cx, bottom, wheel);
        svg += fmt::format(R"(<circle cx="{:.1f}" cy="{:.1f}" r="{:.1f}" fill="{}"/>)", cx, bottom,
                           wheel * 0.58f, rim);
        for (int i = 0; i < spokes; ++i) {
            float a = static_cast<float>(i) * 6.2832f / static_cast<float>(spokes);
            // Spokes end at 0.55 of the wheel radius, just inside the rim's 0.58: 7.7 against 8.12
            // for a radius of 14.
            svg += fmt::format(
                R"(<path d="M{:.1f} {:.1f} L{:.1f} {:.1f}" stroke="#1E2127" stroke-width="1.6"/>)", cx,
                bottom, cx + std::cos(a) * wheel * 0.55f, bottom + std::sin(a) * wheel * 0.55f);
        }
        // Drawn after the spokes so the hub covers the point where they meet.
        svg += fmt::format(R"(<circle cx="{:.1f}" cy="{:.1f}" r="{:.1f}" fill="#1E2127"/>)", cx, bottom,
                           wheel * 0.18f);
        svg += "\n";
    }
    if (faded) svg += "</g>";
    svg += "</svg>\n";
    return svg;
}

} // namespace pitlane::tools
