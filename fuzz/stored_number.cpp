// Stored number texts: any text reads as a finite number (0 when it is none), and every finite number
// writes a text that reads back within the two decimals and fifteen significant digits it keeps.

#include "fuzz/FuzzSupport.h"
#include "game/core/ZeltPlayerPrefs.h"

#include <cmath>
#include <cstring>

using pitlane::game::ZeltPlayerPrefs;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const double read = ZeltPlayerPrefs::TextToDouble(pitlane::fuzz::Text(data, size));
    if (!std::isfinite(read)) pitlane::fuzz::Fail("a stored text read as a non-finite number");
    if (size >= sizeof(double)) {
        double value = 0;
        std::memcpy(&value, data, sizeof value);
        if (std::isfinite(value) && std::fabs(value) < 1e15) {
            const double back = ZeltPlayerPrefs::TextToDouble(ZeltPlayerPrefs::DoubleToText(value));
            if (!(std::fabs(back - value) <= 0.005 + std::fabs(value) * 1e-14))
                pitlane::fuzz::Fail("a written number does not read back");
        }
    }
    return 0;
}
