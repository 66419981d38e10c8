#!/usr/bin/env python3
"""Writes a large 2018 ASCII DXF drawing of mixed entities for the conversion benchmark.

usage: make_drawing.py OUT.dxf [ENTITY_COUNT]   (default 340000: about 64 MB)
"""
import math
import random
import sys


class Writer:
    def __init__(self, out):
        self.out = out
        self.handle = 0x100

    def g(self, code, value):
        self.out.write(f"{code:>3}\n{value}\n")

    def next_handle(self):
        self.handle += 1
        return f"{self.handle:X}"


def table(w, name, handle, records):
    w.g(0, "TABLE"); w.g(2, name); w.g(5, handle); w.g(330, "0"); w.g(100, "AcDbSymbolTable"); w.g(70, len(records))
    for record in records:
        record(w, handle)
    w.g(0, "ENDTAB")


def record_head(w, kind, owner, subclass, name, flags=0):
    h = w.next_handle()
    # A dimension style gives its handle in group 105: its group 5 would be an arrow block.
    w.g(0, kind); w.g(105 if kind == "DIMSTYLE" else 5, h); w.g(330, owner)
    w.g(100, "AcDbSymbolTableRecord"); w.g(100, subclass); w.g(2, name); w.g(70, flags)
    return h


def main():
    path = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 340000
    rnd = random.Random(7)
    with open(path, "w", newline="\n", encoding="utf-8") as out:
        w = Writer(out)
        block_names = ["BOLT", "NUT", "WASHER"]
        model_rec, paper_rec = "1F", "1B"
        block_recs = {name: f"{0x30 + i:X}" for i, name in enumerate(block_names)}

        w.g(0, "SECTION"); w.g(2, "HEADER")
        w.g(9, "$ACADVER"); w.g(1, "AC1032")
        w.g(9, "$DWGCODEPAGE"); w.g(3, "ANSI_1252")
        w.g(9, "$INSUNITS"); w.g(70, 4)
        w.g(9, "$HANDSEED"); w.g(5, "FFFFFFF")
        w.g(0, "ENDSEC")
        w.g(0, "SECTION"); w.g(2, "CLASSES"); w.g(0, "ENDSEC")

        w.g(0, "SECTION"); w.g(2, "TABLES")
        table(w, "VPORT", "8", [lambda w, o: (record_head(w, "VPORT", o, "AcDbViewportTableRecord", "*Active"),
                                              w.g(10, 0.0), w.g(20, 0.0), w.g(11, 1.0), w.g(21, 1.0),
                                              w.g(12, 0.0), w.g(22, 0.0), w.g(40, 1000.0), w.g(41, 1.5))])
        table(w, "LTYPE", "5", [
            lambda w, o, name=name: (record_head(w, "LTYPE", o, "AcDbLinetypeTableRecord", name), w.g(3, ""),
                          w.g(72, 65), w.g(73, 0), w.g(40, 0.0))
            for name in ("ByBlock", "ByLayer", "Continuous")])
        layers = ["0"] + [f"LAYER{i}" for i in range(1, 10)]
        table(w, "LAYER", "2", [
            lambda w, o, name=name, i=i: (record_head(w, "LAYER", o, "AcDbLayerTableRecord", name), w.g(62, i % 255 + 1),
                                          w.g(6, "Continuous"), w.g(370, -3))
            for i, name in enumerate(layers)])
        table(w, "STYLE", "3", [lambda w, o: (record_head(w, "STYLE", o, "AcDbTextStyleTableRecord", "Standard"),
                                              w.g(40, 0.0), w.g(41, 1.0), w.g(50, 0.0), w.g(71, 0),
                                              w.g(42, 2.5), w.g(3, "txt"), w.g(4, ""))])
        table(w, "VIEW", "6", [])
        table(w, "UCS", "7", [])
        table(w, "APPID", "9", [lambda w, o: record_head(w, "APPID", o, "AcDbRegAppTableRecord", "ACAD")])
        table(w, "DIMSTYLE", "A", [lambda w, o: record_head(w, "DIMSTYLE", o, "AcDbDimStyleTableRecord", "Standard")])

        def block_record(handle, name):
            def emit(w, o):
                w.g(0, "BLOCK_RECORD"); w.g(5, handle); w.g(330, o)
                w.g(100, "AcDbSymbolTableRecord"); w.g(100, "AcDbBlockTableRecord"); w.g(2, name)
                w.g(340, "0"); w.g(70, 0); w.g(280, 1); w.g(281, 0)
            return emit
        table(w, "BLOCK_RECORD", "1", [block_record(model_rec, "*Model_Space"), block_record(paper_rec, "*Paper_Space")]
              + [block_record(block_recs[n], n) for n in block_names])
        w.g(0, "ENDSEC")

        w.g(0, "SECTION"); w.g(2, "BLOCKS")
        def block(owner, name, entities):
            w.g(0, "BLOCK"); w.g(5, w.next_handle()); w.g(330, owner); w.g(100, "AcDbEntity"); w.g(8, "0")
            w.g(100, "AcDbBlockBegin"); w.g(2, name); w.g(70, 0); w.g(10, 0.0); w.g(20, 0.0); w.g(30, 0.0); w.g(3, name); w.g(1, "")
            entities()
            w.g(0, "ENDBLK"); w.g(5, w.next_handle()); w.g(330, owner); w.g(100, "AcDbEntity"); w.g(8, "0"); w.g(100, "AcDbBlockEnd")
        block(model_rec, "*Model_Space", lambda: None)
        block(paper_rec, "*Paper_Space", lambda: None)
        for name in block_names:
            def parts(owner=block_recs[name]):
                for k in range(4):
                    line(w, owner, "0", 0.0, 0.0, math.cos(k) * 5, math.sin(k) * 5)
                circle(w, owner, "0", 0.0, 0.0, 2.5)
            block(block_recs[name], name, parts)
        w.g(0, "ENDSEC")

        w.g(0, "SECTION"); w.g(2, "ENTITIES")
        for i in range(count):
            layer = layers[i % len(layers)]
            x, y = rnd.uniform(0, 10000), rnd.uniform(0, 10000)
            kind = i % 6
            if kind == 0:
                line(w, model_rec, layer, x, y, x + rnd.uniform(-50, 50), y + rnd.uniform(-50, 50))
            elif kind == 1:
                circle(w, model_rec, layer, x, y, rnd.uniform(1, 40))
            elif kind == 2:
                entity_head(w, "ARC", model_rec, layer, "AcDbCircle")
                w.g(10, x); w.g(20, y); w.g(30, 0.0); w.g(40, rnd.uniform(1, 40))
                w.g(100, "AcDbArc"); w.g(50, rnd.uniform(0, 180)); w.g(51, rnd.uniform(180, 360))
            elif kind == 3:
                entity_head(w, "TEXT", model_rec, layer, "AcDbText")
                w.g(10, x); w.g(20, y); w.g(30, 0.0); w.g(40, 2.5); w.g(1, f"Text number {i}")
                w.g(100, "AcDbText")
            elif kind == 4:
                entity_head(w, "LWPOLYLINE", model_rec, layer, "AcDbPolyline")
                w.g(90, 4); w.g(70, 1); w.g(43, 0.0)
                for k in range(4):
                    w.g(10, x + 10 * (k in (1, 2))); w.g(20, y + 10 * (k >= 2))
            else:
                entity_head(w, "INSERT", model_rec, layer, "AcDbBlockReference")
                w.g(2, block_names[i % len(block_names)]); w.g(10, x); w.g(20, y); w.g(30, 0.0)
                w.g(41, 1.0); w.g(42, 1.0); w.g(43, 1.0); w.g(50, rnd.uniform(0, 360))
        w.g(0, "ENDSEC")

        w.g(0, "SECTION"); w.g(2, "OBJECTS")
        w.g(0, "DICTIONARY"); w.g(5, "C"); w.g(330, "0"); w.g(100, "AcDbDictionary"); w.g(281, 1)
        w.g(3, "ACAD_GROUP"); w.g(350, "D")
        w.g(0, "DICTIONARY"); w.g(5, "D"); w.g(330, "C"); w.g(100, "AcDbDictionary"); w.g(281, 1)
        w.g(0, "ENDSEC")
        w.g(0, "EOF")


def entity_head(w, kind, owner, layer, subclass):
    w.g(0, kind); w.g(5, w.next_handle()); w.g(330, owner)
    w.g(100, "AcDbEntity"); w.g(8, layer); w.g(100, subclass)


def line(w, owner, layer, x1, y1, x2, y2):
    entity_head(w, "LINE", owner, layer, "AcDbLine")
    w.g(10, x1); w.g(20, y1); w.g(30, 0.0); w.g(11, x2); w.g(21, y2); w.g(31, 0.0)


def circle(w, owner, layer, x, y, r):
    entity_head(w, "CIRCLE", owner, layer, "AcDbCircle")
    w.g(10, x); w.g(20, y); w.g(30, 0.0); w.g(40, r)


if __name__ == "__main__":
    main()
