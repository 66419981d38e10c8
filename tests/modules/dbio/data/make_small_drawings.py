#!/usr/bin/env python3
"""Writes the small drawings the file module's tests read: small_2000.dxf and small_r12.dxf."""


def group(code, value):
    return f"{code:>3}\n{value}\n"


def build(groups):
    return "".join(group(c, v) for c, v in groups)


# A 2000 drawing in the drawing code page ANSI_1252: header, classes, a layer table, model space,
# two entities, objects of the built classes (dictionaries, placeholder, dictionary variable,
# dictionary with default) and an xrecord.
G = [(0, "SECTION"), (2, "HEADER"), (9, "$ACADVER"), (1, "AC1015"), (9, "$ACADMAINTVER"), (70, "6"),
     (9, "$DWGCODEPAGE"), (3, "ANSI_1252"), (9, "$INSBASE"), (10, "1.5"), (20, "2.5"), (30, "0.0"),
     (9, "$LTSCALE"), (40, "2.5"), (9, "$MENU"), (1, "acad"), (9, "$TEXTSTYLE"), (7, "Standard"),
     (9, "$HANDSEED"), (5, "40"), (9, "$PROJECTNAME"), (1, "Caf\xe9"), (0, "ENDSEC")]
G += [(0, "SECTION"), (2, "CLASSES"),
      (0, "CLASS"), (1, "ACDBDICTIONARYWDFLT"), (2, "AcDbDictionaryWithDefault"), (3, "ObjectDBX Classes"),
      (90, "0"), (280, "0"), (281, "0"),
      (0, "CLASS"), (1, "DICTIONARYVAR"), (2, "AcDbDictionaryVar"), (3, "ObjectDBX Classes"), (90, "0"),
      (280, "0"), (281, "0"),
      (0, "ENDSEC")]
G += [(0, "SECTION"), (2, "TABLES"),
      (0, "TABLE"), (2, "LAYER"), (5, "2"), (330, "0"), (100, "AcDbSymbolTable"), (70, "1"),
      (0, "LAYER"), (5, "10"), (330, "2"), (100, "AcDbSymbolTableRecord"), (100, "AcDbLayerTableRecord"),
      (2, "0"), (70, "0"), (62, "7"), (6, "Continuous"),
      (0, "ENDTAB"),
      (0, "TABLE"), (2, "BLOCK_RECORD"), (5, "1"), (330, "0"), (100, "AcDbSymbolTable"), (70, "1"),
      (0, "BLOCK_RECORD"), (5, "1F"), (330, "1"), (100, "AcDbSymbolTableRecord"), (100, "AcDbBlockTableRecord"),
      (2, "*Model_Space"),
      (0, "ENDTAB"), (0, "ENDSEC")]
G += [(0, "SECTION"), (2, "BLOCKS"),
      (0, "BLOCK"), (5, "20"), (330, "1F"), (100, "AcDbEntity"), (8, "0"), (100, "AcDbBlockBegin"),
      (2, "*Model_Space"), (70, "0"), (10, "0.0"), (20, "0.0"), (30, "0.0"), (3, "*Model_Space"), (1, ""),
      (0, "ENDBLK"), (5, "21"), (330, "1F"), (100, "AcDbEntity"), (8, "0"), (100, "AcDbBlockEnd"),
      (0, "ENDSEC")]
G += [(0, "SECTION"), (2, "ENTITIES"),
      (0, "LINE"), (5, "30"), (330, "1F"), (100, "AcDbEntity"), (8, "0"), (100, "AcDbLine"), (10, "0.0"),
      (20, "0.0"), (30, "0.0"), (11, "10.25"), (21, "0.1"), (31, "0.0"),
      (0, "TEXT"), (5, "31"), (330, "1F"), (100, "AcDbEntity"), (8, "0"), (100, "AcDbText"), (10, "1.0"),
      (20, "2.0"), (30, "0.0"), (40, "0.2"), (1, "\xe9t\xe9 \\U+4E2D"), (100, "AcDbText"),
      (0, "ENDSEC")]
G += [(0, "SECTION"), (2, "OBJECTS"),
      (0, "DICTIONARY"), (5, "C"), (330, "0"), (100, "AcDbDictionary"), (281, "1"), (3, "ACAD_GROUP"),
      (350, "D"), (3, "MY_HOLDER"), (350, "E"), (3, "MY_DEFAULTS"), (350, "F"), (3, "MY_DATA"), (350, "32"),
      (3, "AcDbVariableDictionary"), (350, "33"),
      (0, "DICTIONARY"), (5, "D"), (102, "{ACAD_REACTORS"), (330, "C"), (102, "}"), (330, "C"),
      (100, "AcDbDictionary"), (281, "1"),
      (0, "ACDBPLACEHOLDER"), (5, "E"), (102, "{ACAD_REACTORS"), (330, "C"), (102, "}"), (330, "C"),
      (0, "ACDBDICTIONARYWDFLT"), (5, "F"), (102, "{ACAD_REACTORS"), (330, "C"), (102, "}"), (330, "C"),
      (100, "AcDbDictionary"), (281, "1"), (3, "Normal"), (350, "E"), (100, "AcDbDictionaryWithDefault"),
      (340, "E"),
      (0, "XRECORD"), (5, "32"), (102, "{ACAD_REACTORS"), (330, "C"), (102, "}"), (330, "C"),
      (100, "AcDbXrecord"), (280, "1"), (1, "some text"), (40, "3.25"), (70, "7"),
      (0, "DICTIONARY"), (5, "33"), (102, "{ACAD_REACTORS"), (330, "C"), (102, "}"), (330, "C"),
      (100, "AcDbDictionary"), (281, "1"), (3, "MYVAR"), (350, "34"),
      (0, "DICTIONARYVAR"), (5, "34"), (102, "{ACAD_REACTORS"), (330, "33"), (102, "}"), (330, "33"),
      (100, "DictionaryVariables"), (280, "0"), (1, "42"),
      (0, "ENDSEC"), (0, "EOF")]

# An R12 drawing with handles switched off and CRLF line ends: no handles, no subclass markers.
R = [(0, "SECTION"), (2, "HEADER"), (9, "$ACADVER"), (1, "AC1009"), (9, "$INSBASE"), (10, "0.0"), (20, "0.0"),
     (30, "0.0"), (9, "$LTSCALE"), (40, "0.5"), (9, "$HANDLING"), (70, "0"), (0, "ENDSEC"),
     (0, "SECTION"), (2, "TABLES"), (0, "TABLE"), (2, "LAYER"), (70, "1"), (0, "LAYER"), (2, "0"), (70, "0"),
     (62, "7"), (6, "CONTINUOUS"), (0, "ENDTAB"), (0, "ENDSEC"),
     (0, "SECTION"), (2, "BLOCKS"), (0, "ENDSEC"),
     (0, "SECTION"), (2, "ENTITIES"), (0, "LINE"), (8, "0"), (10, "0.0"), (20, "0.0"), (30, "0.0"), (11, "1.0"),
     (21, "1.0"), (31, "0.0"),
     (0, "CIRCLE"), (8, "0"), (10, "5.0"), (20, "5.0"), (30, "0.0"), (40, "2.0"), (0, "ENDSEC"), (0, "EOF")]

if __name__ == "__main__":
    with open("small_2000.dxf", "wb") as f:
        f.write(build(G).encode("cp1252"))
    with open("small_r12.dxf", "wb") as f:
        f.write(build(R).replace("\n", "\r\n").encode("ascii"))
