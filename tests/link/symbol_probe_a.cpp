// One of two libraries that both define SymbolProbe, for the duplicate symbol check.
inline int SharedProbe()
{
    return 2;
}

int SymbolProbe(int value)
{
    return value + SharedProbe();
}
