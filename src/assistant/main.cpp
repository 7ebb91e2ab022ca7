#include "assistant/Ostrabemain.h"

int main(int argc, char** argv)
{
    return ostrabe::RunAssistant(argc, argv);
}
