#!/usr/bin/python3
"""Writes layer_states_2018.dxf beside this script with ezdxf: a 2018 drawing of three layers whose LAYER table
holds, in its extension dictionary, what the layer dialogs of AutoCAD save there:

- "ACAD_LAYERSTATES": two layer states, "Plan" and "Elec", each an XRECORD of the mask (91), description (301),
  saved-with-viewport flag (290), current layer (302), then per layer its handle (330), flags (90), colour (62),
  lineweight (370), linetype handle (331), plot style (1) and transparency (440);
- "ACAD_LAYERFILTERS": a filter of the old form, "Old walls", an XRECORD of its name, layer, colour and linetype
  patterns (1), flags (70), lineweights and plot styles (1);
- "ACLYDICTIONARY": two filters of the newer form, anonymous XRECORDs of the class name (1), version (90), name
  (300) and then the expression (301) of the property filter "Plan filter" or the layer handles (330) of the
  group "Elec group", which is the current filter (290).

  make_layer_states_2018.py
"""
import os

import ezdxf

STATES = {
    # name: (description, current layer, [(layer, flags, colour, lineweight, linetype)])
    "Plan": ("Walls shown, wiring off", "Walls",
             [("0", 8, 7, -3, "Continuous"), ("Walls", 8, 1, 50, "Continuous"), ("Elec", 9, 3, -3, "Dashed")]),
    "Elec": ("Wiring only", "Elec",
             [("0", 9, 7, -3, "Continuous"), ("Walls", 11, 1, 50, "Continuous"), ("Elec", 8, 3, 25, "Dashed")]),
}


def main():
    doc = ezdxf.new("R2018")
    doc.linetypes.new("Dashed", dxfattribs={"description": "Dashed __ __", "pattern": [0.75, 0.5, -0.25]})
    layers = {"0": doc.layers.get("0")}
    layers["Walls"] = doc.layers.new("Walls", dxfattribs={"color": 1, "lineweight": 50})
    layers["Elec"] = doc.layers.new("Elec", dxfattribs={"color": 3, "linetype": "Dashed"})
    msp = doc.modelspace()
    msp.add_line((0, 0), (10, 0), dxfattribs={"layer": "Walls"})
    msp.add_line((0, 1), (10, 1), dxfattribs={"layer": "Elec"})

    xdict = doc.layers.head.new_extension_dict().dictionary
    xdict.dxf.hard_owned = 1

    def add_dictionary(name):  # ezdxf's own helper of 0.18 fails
        entry = doc.objects.add_dictionary(owner=xdict.dxf.handle, hard_owned=False)
        xdict[name] = entry
        return entry

    states = add_dictionary("ACAD_LAYERSTATES")
    for name, (description, current, entries) in STATES.items():
        record = doc.objects.add_xrecord(states.dxf.handle)
        tags = [(91, 2047), (301, description), (290, 0), (302, current)]
        for layer, flags, colour, lineweight, linetype in entries:
            tags += [(330, layers[layer].dxf.handle), (90, flags), (62, colour), (370, lineweight),
                     (331, doc.linetypes.get(linetype).dxf.handle), (1, "Color_%d" % colour), (440, 0)]
        record.extend(tags)
        states[name] = record

    legacy = add_dictionary("ACAD_LAYERFILTERS")
    record = doc.objects.add_xrecord(legacy.dxf.handle)
    record.extend([(1, "Old walls"), (1, "Walls"), (1, "1"), (1, "*"), (70, 0), (1, "*"), (1, "*")])
    legacy["Old walls"] = record

    filters = add_dictionary("ACLYDICTIONARY")
    record = doc.objects.add_xrecord(filters.dxf.handle)
    record.extend([(1, "AcLyLayerFilter"), (90, 1), (300, "Plan filter"), (301, 'NAME=="Walls" OR COLOR=="3"')])
    filters["*A1"] = record
    record = doc.objects.add_xrecord(filters.dxf.handle)
    record.extend([(290, 1), (1, "AcLyLayerGroup"), (90, 1), (300, "Elec group"),
                   (330, layers["Elec"].dxf.handle)])
    filters["*A2"] = record

    doc.saveas(os.path.join(os.path.dirname(os.path.abspath(__file__)), "layer_states_2018.dxf"))


if __name__ == "__main__":
    main()
