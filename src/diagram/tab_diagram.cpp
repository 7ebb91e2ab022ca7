#include "app/main1.h"

void TForm1::BuildDiagramTab() {}
