<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>QObject</name>
    <message>
        <source>language_native_name</source>
        <translation>deutsch</translation>
    </message>
    <message>
        <source>language_code</source>
        <translation>de</translation>
    </message>
    <message>
        <source>language_file_version</source>
        <translation>1.6.0.1</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Vergrößerung</translation>
    </message>
</context>
</TS>
