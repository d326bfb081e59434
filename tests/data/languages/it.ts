<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it">
<context>
    <name>QObject</name>
    <message>
        <source>language_native_name</source>
        <translation>Italiano</translation>
    </message>
    <message>
        <source>language_code</source>
        <translation>it</translation>
    </message>
    <message>
        <source>language_file_version</source>
        <translation>1.5.2.0</translation>
    </message>
</context>
</TS>
