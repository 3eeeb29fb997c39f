// Rights derivation lives in the permissions module; this name stays for the callers that
// include it from here.
#pragma once

#include "permissions/rights.hpp"
