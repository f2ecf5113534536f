// A DLL that does nothing: the DLL search test looks only at whether it is loaded by its bare name
// from beside the program.
extern "C" __declspec(dllexport) int DllSearchProbe()
{
    return 1;
}
