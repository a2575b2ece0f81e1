<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>ServerManagerHTTP</name>
    <message numerus="yes">
        <source>The server did not respond for %n second(s).</source>
        <translation>
            <numerusform>The server did not respond for %n second.</numerusform>
            <numerusform>The server did not respond for %n seconds.</numerusform>
        </translation>
    </message>
</context>
</TS>
