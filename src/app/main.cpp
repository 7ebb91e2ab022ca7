#include "app/main1.h"

int main(int argc, char** argv)
{
    InitMainUnitGlobals();
    const int rc = RunApplication(argc, argv);
    FinalizeMainUnitGlobals();
    return rc;
}
