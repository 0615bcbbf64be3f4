// Exports an unmangled symbol that takes nothing and returns 42.
extern "C" int TulkTestAnswer()
{
    return 42;
}
