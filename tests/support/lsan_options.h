#pragma once
// The leak checker reads its suppressions from lsan.supp however the test
// program is started; LSAN_OPTIONS set by hand still come on top. Included by
// each test main, so that the definition sits in the program itself.
extern "C" const char* __lsan_default_options()
{
    return "suppressions=" VARLIM_LSAN_SUPPRESSIONS ":print_suppressions=0";
}
