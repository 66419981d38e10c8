"""Which object kinds a DXF file's OBJECTS section names, read as bytes so text and binary files both do."""


def names_any(path, kinds):
    """Whether the OBJECTS section of the DXF file at path names one of kinds (e.g. "GEODATA")."""
    with open(path, "rb") as f:
        data = f.read()
    at = data.find(b"OBJECTS")
    if at < 0:
        return False
    rest = data[at:]
    if data.startswith(b"AutoCAD Binary DXF"):
        return any(k.encode() + b"\0" in rest for k in kinds)
    lines = set(line.strip() for line in rest.splitlines())
    return any(k.encode() in lines for k in kinds)
