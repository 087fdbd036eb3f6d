#pragma once

// The one implementation of an interface the process uses, put in place at start by the host's
// plugin (or by a test). `Interface` derives from Installable<Interface> and its own source file
// instantiates it (the header declares that as extern), so the slot lives once, in the
// application module, whoever calls.
template<typename Interface>
class Installable {
public:
    // Null while nothing was installed.
    static Interface *current();
    static void install(Interface *implementation);

private:
    static Interface *&slot();
};

template<typename Interface>
Interface *Installable<Interface>::current()
{
    return slot();
}

template<typename Interface>
void Installable<Interface>::install(Interface *implementation)
{
    slot() = implementation;
}

template<typename Interface>
Interface *&Installable<Interface>::slot()
{
    static Interface *installed = nullptr;
    return installed;
}
