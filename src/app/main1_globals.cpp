/*
 * Both hooks have empty bodies, so calling them changes no state.
 */
#include "app/main1_globals.h"

void InitMainUnitGlobals() {}

void FinalizeMainUnitGlobals() {}
