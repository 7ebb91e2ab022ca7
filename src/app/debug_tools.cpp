#include "app/main1.h"

void TForm1::BuildHiddenHomeControls() {}

void TForm1::ConnectTimers() {}

void TForm1::DebugAutoSelect() {}
