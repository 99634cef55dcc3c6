// CRefusalFold, how the log box tells of refused logins without being flooded by them: a refusal
// line (its text names the peer's address and the reason) shows at once the first time, and the
// same line again within kPeriod of it is only counted; when the period is over, one line tells
// how many more there were (plat::LineFold, without a bound in all: every address's first refusal
// shows).
#pragma once

#include "platform/base/LineFold.h"

using CRefusalFold = plat::LineFold;
