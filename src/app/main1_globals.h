#pragma once
// Static initialiser and finaliser of the unit; the program calls them around
// the application, tests call them to start from the initial state.
void InitMainUnitGlobals();
void FinalizeMainUnitGlobals();
