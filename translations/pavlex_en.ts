<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>ByteCountFormatter</name>
    <message numerus="yes">
        <source>%n byte(s)</source>
        <translation>
            <numerusform>%n byte</numerusform>
            <numerusform>%n bytes</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CliApp</name>
    <message numerus="yes">
        <source>, %n audio stream(s) %1</source>
        <translation>
            <numerusform>, %n audio stream %1</numerusform>
            <numerusform>, %n audio streams %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Trusting %n certificate(s) from %1</source>
        <translation>
            <numerusform>Trusting %n certificate from %1</numerusform>
            <numerusform>Trusting %n certificates from %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) failed; trying again in %1 s (%2 of %3)</source>
        <translation>
            <numerusform>%n file failed; trying again in %1 s (%2 of %3)</numerusform>
            <numerusform>%n files failed; trying again in %1 s (%2 of %3)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) encoded into %1</source>
        <translation>
            <numerusform>%n file encoded into %1</numerusform>
            <numerusform>%n files encoded into %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) uploaded</source>
        <translation>
            <numerusform>%n file uploaded</numerusform>
            <numerusform>%n files uploaded</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n failed</source>
        <translation>
            <numerusform>, %n failed</numerusform>
            <numerusform>, %n failed</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n refused</source>
        <translation>
            <numerusform>, %n refused</numerusform>
            <numerusform>, %n refused</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n encoded file(s) used again</source>
        <translation>
            <numerusform>%n encoded file used again</numerusform>
            <numerusform>%n encoded files used again</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n cancelled</source>
        <translation>
            <numerusform>, %n cancelled</numerusform>
            <numerusform>, %n cancelled</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n stopped</source>
        <translation>
            <numerusform>, %n stopped</numerusform>
            <numerusform>, %n stopped</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>FilesLocalEncodedViewController</name>
    <message numerus="yes">
        <source>%n file(s) encoded</source>
        <translation>
            <numerusform>%n file encoded</numerusform>
            <numerusform>%n files encoded</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) could not be encoded:</source>
        <translation>
            <numerusform>%n file could not be encoded:</numerusform>
            <numerusform>%n files could not be encoded:</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>FilesUploadedViewController</name>
    <message numerus="yes">
        <source>%n file(s) uploaded</source>
        <translation>
            <numerusform>%n file uploaded</numerusform>
            <numerusform>%n files uploaded</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) could not be uploaded:</source>
        <translation>
            <numerusform>%n file could not be uploaded:</numerusform>
            <numerusform>%n files could not be uploaded:</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>RunJournal</name>
    <message numerus="yes">
        <source>A local encode of %n file(s) into %1 did not finish.</source>
        <translation>
            <numerusform>A local encode of %n file into %1 did not finish.</numerusform>
            <numerusform>A local encode of %n files into %1 did not finish.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>An upload of %n file(s) to %1 did not finish.</source>
        <translation>
            <numerusform>An upload of %n file to %1 did not finish.</numerusform>
            <numerusform>An upload of %n files to %1 did not finish.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ServerAnswers</name>
    <message numerus="yes">
        <source>The server&apos;s answer holds more than %n row(s).</source>
        <translation>
            <numerusform>The server&apos;s answer holds more than %n row.</numerusform>
            <numerusform>The server&apos;s answer holds more than %n rows.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ServerManagerHTTP</name>
    <message numerus="yes">
        <source>The server did not respond for %n second(s).</source>
        <translation>
            <numerusform>The server did not respond for %n second.</numerusform>
            <numerusform>The server did not respond for %n seconds.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The server did not finish its answer within %n second(s).</source>
        <translation>
            <numerusform>The server did not finish its answer within %n second.</numerusform>
            <numerusform>The server did not finish its answer within %n seconds.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The network did not come back within %n minute(s).</source>
        <translation>
            <numerusform>The network did not come back within %n minute.</numerusform>
            <numerusform>The network did not come back within %n minutes.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>UploadBaseViewController</name>
    <message numerus="yes">
        <source>%n file(s), %1</source>
        <translation>
            <numerusform>%n file, %1</numerusform>
            <numerusform>%n files, %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n file(s) were saved before you cancelled.</source>
        <translation>
            <numerusform>%1 of %n file was saved before you cancelled.</numerusform>
            <numerusform>%1 of %n files were saved before you cancelled.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n file(s) were uploaded before you cancelled.</source>
        <translation>
            <numerusform>%1 of %n file was uploaded before you cancelled.</numerusform>
            <numerusform>%1 of %n files were uploaded before you cancelled.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>UploadProgressViewController</name>
    <message numerus="yes">
        <source>%n file(s) encoded</source>
        <translation>
            <numerusform>%n file encoded</numerusform>
            <numerusform>%n files encoded</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) uploaded</source>
        <translation>
            <numerusform>%n file uploaded</numerusform>
            <numerusform>%n files uploaded</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) encoded to %1</source>
        <translation>
            <numerusform>%n file encoded to %1</numerusform>
            <numerusform>%n files encoded to %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) uploaded to %1</source>
        <translation>
            <numerusform>%n file uploaded to %1</numerusform>
            <numerusform>%n files uploaded to %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n file(s) encoded, %2 failed</source>
        <translation>
            <numerusform>%1 of %n file encoded, %2 failed</numerusform>
            <numerusform>%1 of %n files encoded, %2 failed</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n file(s) uploaded, %2 failed</source>
        <translation>
            <numerusform>%1 of %n file uploaded, %2 failed</numerusform>
            <numerusform>%1 of %n files uploaded, %2 failed</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>WatchFolder</name>
    <message numerus="yes">
        <source>Taking %n file(s) from %1</source>
        <translation>
            <numerusform>Taking %n file from %1</numerusform>
            <numerusform>Taking %n files from %1</numerusform>
        </translation>
    </message>
</context>
</TS>
