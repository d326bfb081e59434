<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>QObject</name>
    <message>
        <source>language_native_name</source>
        <translation>Sans version</translation>
    </message>
    <message>
        <source>language_code</source>
        <translation>xx</translation>
    </message>
</context>
</TS>
