// SPDX-License-Identifier: GPL-3.0-or-later
// decodeFrame is total: any 8 bytes decode, and the reading agrees with its bytes.
#include "core/link/meterframe.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// Only the first 8 bytes reach the decoder; shorter inputs are skipped and any bytes past the
// eighth are ignored.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 8)
        return 0;
    MeterFrame frame;
    std::memcpy(frame.data(), data, 8);
    const MeterReading r = decodeFrame(frame);

    // The value must equal count times factor with the sign applied, exactly, so decodeFrame has
    // to compute it in this same order for the comparison to hold.
    const double expected = double(r.count) * r.factor * (r.negative ? -1 : 1);
    // Function code is the low 5 bits of byte 1 and range code the low 4 bits of byte 0, e.g. byte
    // 1 = 0xE3 gives function 3; a known range is only allowed with a known function.
    const bool agrees = r.functionCode == (frame[1] & 0x1F) && r.rangeCode == (frame[0] & 0x0F)
        && r.digits.size() >= 5 && r.value == expected && std::isfinite(r.value) && r.fullScale > 0
        && r.decimals >= 0 && r.decimals <= 4 && (r.knownFunction || !r.knownRange)
        && (r.overload ? r.valueText == QLatin1String(".OL") : !r.valueText.isEmpty());
    // Aborting makes the fuzzer keep this input as a crash.
    if (!agrees)
        std::abort();
    return 0;
}
