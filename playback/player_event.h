// Codes of the events the clip player queues for its notify window.
#pragma once

inline constexpr long EC_COMPLETE = 1;     // the clip has played to its end
inline constexpr long EC_USERABORT = 2;    // not produced here; handled like an error
inline constexpr long EC_ERRORABORT = 3;   // the clip cannot be played on (decoding, file)
