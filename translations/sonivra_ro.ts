<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ro" sourcelanguage="ro">
<context>
    <name>GlobalPlayer</name>
    <message numerus="yes">
        <source>%n secunde</source>
        <translation>
            <numerusform>%n secundă</numerusform>
            <numerusform>%n secunde</numerusform>
            <numerusform>%n secunde</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>HomeShellState</name>
    <message numerus="yes">
        <source>%n fișiere copiate în folderul Sonivra</source>
        <translation>
            <numerusform>%n fișier copiat în folderul Sonivra</numerusform>
            <numerusform>%n fișiere copiate în folderul Sonivra</numerusform>
            <numerusform>%n fișiere copiate în folderul Sonivra</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>KaraokeScreen</name>
    <message numerus="yes">
        <source>%n secunde</source>
        <translation>
            <numerusform>%n secundă</numerusform>
            <numerusform>%n secunde</numerusform>
            <numerusform>%n secunde</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>KaraokeScreenState</name>
    <message numerus="yes">
        <source>%n secunde</source>
        <translation>
            <numerusform>%n secundă</numerusform>
            <numerusform>%n secunde</numerusform>
            <numerusform>%n secunde</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>PlaylistRun</name>
    <message numerus="yes">
        <source>%1 • %n melodii</source>
        <translation>
            <numerusform>%1 • %n melodie</numerusform>
            <numerusform>%1 • %n melodii</numerusform>
            <numerusform>%1 • %n melodii</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TransferNotices</name>
    <message numerus="yes">
        <source>%n descărcări s-au încheiat</source>
        <translation>
            <numerusform>%n descărcare s-a încheiat</numerusform>
            <numerusform>%n descărcări s-au încheiat</numerusform>
            <numerusform>%n descărcări s-au încheiat</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n salvate în folderul Sonivra</source>
        <translation>
            <numerusform>%n salvată în folderul Sonivra</numerusform>
            <numerusform>%n salvate în folderul Sonivra</numerusform>
            <numerusform>%n salvate în folderul Sonivra</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n eșuate</source>
        <translation>
            <numerusform>%n eșuată</numerusform>
            <numerusform>%n eșuate</numerusform>
            <numerusform>%n eșuate</numerusform>
        </translation>
    </message>
</context>
</TS>
