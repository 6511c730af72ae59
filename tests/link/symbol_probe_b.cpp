// The other library defining SymbolProbe, with another body. SharedProbe, an inline function
// both use, is a weak definition in each and no clash.
inline int SharedProbe()
{
    return 2;
}

int SymbolProbe(int value)
{
    return value - SharedProbe();
}
