// The stored board "mergeAreaState": any text is read or refused, and what is read writes back readable.

#include "fuzz/FuzzSupport.h"
#include "game/garage/MergeArea.h"

using pitlane::garage::MergeArea;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MergeArea::Serializer parsed;
    std::string error;
    if (!MergeArea::Serializer::FromJson(pitlane::fuzz::Text(data, size), parsed, error)) return 0;
    MergeArea::Serializer again;
    if (!MergeArea::Serializer::FromJson(parsed.ToJson(), again, error))
        pitlane::fuzz::Fail("a board read from the store does not read back after writing");
    if (again.spaceStates->size() != parsed.spaceStates->size())
        pitlane::fuzz::Fail("a board changed its size on the way back");
    return 0;
}
