/*
 * Describes one INI section as a table; the count must match its rows.
 */
#include "source/center/setup/SetupSchemas.h"

const CFGSCHEMAITEM SetupEtcSchema[] = {
    {"SetupEtc", "DISABLE_LIVE", CFG_TYPE_BYTE, 1, 0, ""},
};
const int SetupEtcSchemaCount = 1;
