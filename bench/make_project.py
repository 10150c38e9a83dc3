#!/usr/bin/env python3
"""Writes a large synthetic Quantum project archive for the converter's benchmark.

The project has the shape of a real export (CR LF lines, one element a line,
tabs for indentation): a local rack with the CPU and two NOM heads, a DIO bus
for every head with its drops and modules, an Ethernet I/O scanner, a Modbus
Plus network with full Peer Cop tables for every head (but for node 1, which
the head's HVX6 device takes), the project's own data
types and function blocks, a data block of many variables (located %MW, %M and
topological references among them), the MAST task with its section list, and
Structured Text and FBD program sections that name %MW words, Modbus Plus
status words and topological I/O references. Its size is scaled by the number
of variables and sections until the project text reaches the size asked for.
Its own %MW words leave a free run of about 10,000 registers between its
output registers and the operator panel's words at the top, for the new
blocks.
With --no-screens the project has no subroutines, operator screens or
animation tables and ends, as an export does, with its documentation and
settings.


With --varied the DIO drops take shapes drawn from the seed instead: one to
ten drops a head with drop numbers from 2 to 64, racks of one to fifteen
modules, second racks, and discrete modules of one to four bytes whose
points follow each other, so that small modules share words.

usage: make_project.py SIZE_MB ARCHIVE.zef [--seed N] [--no-screens] [--varied]
"""

import argparse
import io
import os
import random
import zipfile

CRLF = "\r\n"
VENDOR = "Plant Automation"

# Module kinds of the DIO drops: part number, family, moduleID, input bytes,
# output bytes, whether inputs and outputs are bits (%I, %Q) or words.
DISCRETE_IN = [("140DDI35300", 6, 4), ("140DAI34000", 27, 2), ("140DDI85300", 17, 4)]
DISCRETE_OUT = [("140DDO35300", 4, 4), ("140DRA84000", 12, 2), ("140DAO84010", 66, 2)]
ANALOG_IN = [("140ACI03000", 258, 18), ("140AVI03000", 262, 18), ("140ACI04000", 294, 34)]
ANALOG_OUT = [("140ACO02000", 259, 8), ("140ACO13000", 293, 16), ("140AVO02000", 260, 8)]

# Module kinds of the drops: catalog, family, reference counter, inputs (or
# outputs), bits (or words), parameter words.
MODULE_KINDS = {
    "di": (DISCRETE_IN, "Discrete", "i", True, True, []),
    "do": (DISCRETE_OUT, "Discrete", "q", False, True, []),
    "ai": (ANALOG_IN, "Analog", "iw", True, False, [0, 255, 0]),
    "ao": (ANALOG_OUT, "Analog", "mw", False, False, [0, 0]),
}

ELEMENTARY = ["BOOL", "EBOOL", "INT", "UINT", "DINT", "UDINT", "REAL", "WORD", "DWORD", "TIME"]
WORD_TYPES = ["INT", "UINT", "WORD", "DINT", "REAL", "DWORD", "UDINT", "TIME"]

HEADS = [  # slot of the head in the local rack, its DIO bus number
    (2, 2),
    (3, 3),
    (4, 4),
]
DROPS_PER_HEAD = 10
# The Modbus Plus node of every head's HVX6 device (-CPUHVX6DROP1,
# -NOM1HVX6DROP1...): no DIO drop (they start at 2) and no Peer Cop data.
DEVICE_NODE = 1
MODULES_PER_RACK = 12
TOP_REGISTER = 60000
# The project's own %MW words lie where a real project's do: its located
# variables (each with every word its type takes) and the words its program
# names up to MW_SPACE; the Peer Cop registers (from 30000), the I/O
# scanner's and the output modules' registers up to about 41500; and every
# HIGH_EVERY-th located variable of one or two words among the operator
# panel's words from HIGH_FIRST up to TOP_REGISTER. The new blocks find
# their free run between the last two.
MW_SPACE = 36000
HIGH_FIRST = 52001
HIGH_EVERY = 20
# The largest data type of a located variable, in words: a located variable
# drawn with a larger one takes a smaller one instead.
LOCATED_TYPE_WORDS = 256

# Bytes of the elementary types.
TYPE_BYTES = {"BOOL": 1, "EBOOL": 1, "INT": 2, "UINT": 2, "DINT": 4, "UDINT": 4, "REAL": 4,
              "WORD": 2, "DWORD": 4, "TIME": 4}


AREAS = ["Infeed", "Press", "Oven", "Cooler", "Packing", "Mixer", "Boiler", "Dryer", "Filler",
         "Washer", "Conveyor", "Silo", "Tank", "Pump", "Crusher", "Kiln"]
THINGS = ["Motor", "Valve", "Level", "Flow", "Temp", "Pressure", "Speed", "Position", "Alarm",
          "Interlock", "Setpoint", "Counter", "Timer", "Request", "Feedback", "Fault"]
SIGNALS = ["Run", "Stop", "Open", "Closed", "High", "Low", "Ok", "Trip", "Auto", "Manual",
           "Cmd", "Sts", "Raw", "Scaled", "Limit", "Reset"]
WORDS = ("the of and to in for on with from at by as is set point value high low alarm "
         "limit motor pump valve tank level flow temperature pressure speed position "
         "feedback command status raw scaled filtered delayed reset start stop run open close "
         "interlock permissive sequence step phase batch recipe operator panel loop sheet "
         "drawing cabinet terminal card channel rack drop line north south east west upper "
         "lower inlet outlet main standby duty spare manual automatic local remote").split()


class Project:
    def __init__(self, rng, shape=None):
        self.rng = rng
        self.shape = shape  # draws the DIO drops' shapes; None: the fixed shape
        self.lines = []
        self.size = 0
        self.modules = {"di": [], "do": [], "ai": [], "ao": []}  # (topo address, channels)
        self.drops = {}  # the DIO drop numbers of each head slot
        self.type_words = {}  # words of each data type, at most what it can take

    def add(self, text):
        self.lines.append(text)
        self.size += len(text) + 2

    def tabs(self, depth, text):
        self.add("\t" * depth + text)

    # ---------------------------------------------------------------- I/O
    def part_item(self, depth, family, part, version="01.00"):
        self.tabs(depth, f'<partItem family="{family}" partNumber="{part}" '
                  f'vendorName="{VENDOR}" version="{version}"></partItem>')

    def equip_info(self, depth, topo, position):
        self.tabs(depth, f'<equipInfo topoAddress="{topo}" position="{position}"></equipInfo>')

    def module_info(self, depth, module_id, in_off=0, out_off=0, in_reg=0, out_reg=0,
                    in_num=0, out_num=0):
        self.tabs(depth, f'<moduleInfo interruptModule="0" fHoldLast="0" '
                  f'inputRefOffset="{in_off}" outputRefOffset="{out_off}" '
                  f'inputIsRegister="{in_reg}" outputIsRegister="{out_reg}" '
                  f'conversionModeInput="0" conversionModeOutput="0" quantumTask="0" '
                  f'inputFormatDPM="0" inputFormatSimple="{1 if in_num else 0}" '
                  f'outputFormatDPM="0" outputFormatSimple="{1 if out_num else 0}" '
                  f'inputNumber="{in_num}" outputNumber="{out_num}" moduleID="{module_id}">'
                  f'</moduleInfo>')

    def mod_data(self, depth, values):
        self.tabs(depth, f'<modData lengthOfModParamWords="{len(values)}">')
        for k, value in enumerate(values, 1):
            self.tabs(depth + 1, f'<parameterWords parameterWordNumber="{k}" '
                      f'parameterValue="{value}"></parameterWords>')
        self.tabs(depth, "</modData>")

    def local_rack(self):
        self.tabs(4, '<busQuantum busType="Local Quantum Bus" busNumber="1" headSlotLocation="2">')
        self.tabs(5, '<dropQuantum dropNumber="1" dropType="0" paramRWforDIO="0" holdUpTime="300" '
                  'headSlotLocation="2" startAddressStatus="0">')
        self.tabs(6, "<rackQuantum>")
        self.part_item(7, "Rack", "140XBP01600")
        self.equip_info(7, "\\1.1\\1", 1)
        self.tabs(7, '<moduleQuantum subsetFlag="1">')
        self.part_item(8, "Quantum", "140CPU65160", "02.30")
        self.equip_info(8, "\\1.1\\1.2", 2)
        self.module_info(8, 0)
        self.mod_data(8, [200, 1])
        self.tabs(8, '<section1 totalNum0x="8192" totalNum1x="8192" totalNum3x="4096"></section1>')
        self.tabs(8, f'<section2 totalNum4x="{TOP_REGISTER}"></section2>')
        self.tabs(7, "</moduleQuantum>")
        for slot in (3, 4):
            self.tabs(7, "<moduleQuantum>")
            self.part_item(8, "Communication", "140NOM2XX00", "02.10")
            self.equip_info(8, f"\\1.1\\1.{slot}", slot)
            self.module_info(8, 268)
            self.tabs(7, "</moduleQuantum>")
        self.tabs(6, "</rackQuantum>")
        self.tabs(5, "</dropQuantum>")
        self.tabs(4, "</busQuantum>")

    def dio_bus(self, head_slot, bus, offsets):
        self.tabs(4, f'<busQuantum busType="DIO bus" busNumber="{bus}" '
                  f'headSlotLocation="{head_slot}">')
        self.part_item(5, "Bus", "DIO Bus")
        self.equip_info(5, f"\\{bus}", head_slot)
        if self.shape:
            count = self.shape.randint(1, DROPS_PER_HEAD)
            drops = sorted(self.shape.sample(range(2, 65), count))
        else:
            drops = range(2, 2 + DROPS_PER_HEAD)
        self.drops[head_slot] = set(drops)
        for drop in drops:
            self.tabs(5, f'<dropQuantum dropNumber="{drop}" dropType="1" paramRWforDIO="0" '
                      f'holdUpTime="300" headSlotLocation="{head_slot}" startAddressStatus="0">')
            self.part_item(6, "Drop", "140CRA21XX0")
            self.equip_info(6, f"\\{bus}.{drop}", drop)
            racks = 2 if self.shape and self.shape.random() < 0.4 else 1
            for rack in range(1, racks + 1):
                self.tabs(6, "<rackQuantum>")
                self.part_item(7, "Rack", "140XBP01600")
                self.equip_info(7, f"\\{bus}.{drop}\\{rack}", rack)
                if rack == 1:
                    self.tabs(7, "<moduleQuantum>")
                    self.part_item(8, "Communication", "140CRA21XX0")
                    self.equip_info(8, f"\\{bus}.{drop}\\1.1", 1)
                    self.module_info(8, 265, in_num=4)
                    self.mod_data(8, [])
                    self.tabs(7, "</moduleQuantum>")
                if self.shape:
                    slots = sorted(self.shape.sample(range(2, 17), self.shape.randint(1, 15)))
                else:
                    slots = range(2, 2 + MODULES_PER_RACK)
                for slot in slots:
                    self.dio_module(bus, drop, rack, slot, offsets)
                self.tabs(6, "</rackQuantum>")
            self.tabs(5, "</dropQuantum>")
        self.tabs(4, "</busQuantum>")

    def dio_module(self, bus, drop, rack, slot, offsets):
        if self.shape:
            kind = self.shape.choice(["di", "di", "do", "do", "ai", "ao"])
        else:
            kind = ["di", "di", "do", "do", "ai", "ao"][slot % 6]
        catalog, family, counter, inputs, bits, parameters = MODULE_KINDS[kind]
        part, ident, size = self.rng.choice(catalog)
        if self.shape and bits:
            size = self.shape.choice([1, 1, 2, 3, 4])
        topo = f"\\{bus}.{drop}\\{rack}.{slot}"
        self.tabs(7, "<moduleQuantum>")
        self.part_item(8, family, part)
        self.equip_info(8, topo, slot)
        offset = offsets[counter]
        if inputs:
            self.module_info(8, ident, in_off=offset, in_reg=int(bits), in_num=size)
        else:
            self.module_info(8, ident, out_off=offset, out_reg=int(bits), out_num=size)
        # Bits are numbered per bit; analog inputs end with a status word.
        taken = size * 8 if bits else size // 2
        self.modules[kind].append((topo, taken - (1 if inputs and not bits else 0)))
        offsets[counter] += taken
        self.mod_data(8, parameters)
        self.tabs(7, "</moduleQuantum>")

    def io_configuration(self):
        self.tabs(1, "<IOConf>")
        self.tabs(2, '<PLC autoRun="true" MWInitZero="false" ColdStartOnly="false" '
                  f'numberInternalWord="{TOP_REGISTER}" numberConstantWord="0" '
                  'numberInternalBit="8192">')
        self.part_item(3, "Quantum", "140CPU65160", "02.30")
        self.equip_info(3, "\\1.1\\1.2", 2)
        self.tabs(3, "<configQuantum>")
        self.tabs(4, "<IOMapBlock>")
        self.local_rack()
        offsets = {"i": 1, "q": 1, "iw": 1, "mw": 41001}
        for head_slot, bus in HEADS:
            self.dio_bus(head_slot, bus, offsets)
        self.tabs(4, "</IOMapBlock>")
        self.tabs(3, "</configQuantum>")
        self.tabs(2, "</PLC>")
        self.tabs(1, "</IOConf>")

    # --------------------------------------------------------------- comm
    def communication(self):
        rng = self.rng
        self.tabs(1, "<comm>")
        self.tabs(2, '<ethernet name="PlantNet" networkCatKey="Network_Ethernet_Quantum" '
                  'comment="">')
        for k in range(64):
            self.tabs(3, f'<IOSLine RDMaster="%MW{38000 + 20 * k}" RDCount="10" '
                      f'WRMaster="%MW{38010 + 20 * k}" WRCount="6" '
                      f'ipAddress="192.168.20.{k + 10}"></IOSLine>')
        self.tabs(2, "</ethernet>")
        for h, (slot, _) in enumerate(HEADS):
            # Each network's Peer Cop registers lie apart from the others',
            # and a node that is one of its DIO drops has no Peer Cop data:
            # a Modbus Plus node is one or the other. The node of the HVX6
            # device that replaces the head has none either.
            base = 30000 + 2500 * h
            busy = self.drops[slot] | {DEVICE_NODE}
            self.tabs(2, f'<modbus name="Link{h}" timeValue="40" inputFallBackMode="{h % 2}" '
                      'networkFamily="NetworkFamily_ModbusPlus_Quantum" netVersion="1" '
                      f'link="\\1.1\\1.{slot}\\MBP">')
            self.tabs(3, f'<comment text="Peer Cop of head {h}"></comment>')
            self.specific_table("Input", 64, [0, 0, 2, 4, 8], base, busy)
            self.specific_table("Output", 32, [0, 2, 4], base + 1100, busy)
            self.tabs(3, "<globalQuantum>")
            for n in range(64):
                self.tabs(4, "<gqArrayInput>")
                if n % 3 == 0 and n + 1 not in busy:
                    for k in range(rng.randint(1, 4)):
                        self.tabs(5, f'<gqLineInput binBcd="0" words="2" index="{4 * k}" '
                                  f'reference="%MW{base + 1700 + 8 * n + 2 * k}"></gqLineInput>')
                self.tabs(4, "</gqArrayInput>")
            self.tabs(4, f'<gqOutput binBcd="0" words="8" reference="%MW{base + 1990}">'
                      '</gqOutput>')
            self.tabs(3, "</globalQuantum>")
            self.tabs(2, "</modbus>")
        self.tabs(1, "</comm>")

    def specific_table(self, direction, nodes, sizes, first, busy):
        self.tabs(3, f"<sqArray{direction}>")
        for n in range(nodes):
            words = self.rng.choice(sizes)
            if n + 1 in busy:
                words = 0
            ref = f"%MW{first + 16 * n}" if words else ""
            self.tabs(4, f'<sqLine{direction} binBcd="0" words="{words}" reference="{ref}">'
                      f'</sqLine{direction}>')
        self.tabs(3, f"</sqArray{direction}>")

    # ------------------------------------------------ data types and blocks
    def words_of(self, type_name):
        """The words of a type, at least what it takes: each member rounded up
        to whole words, so alignment can only make it smaller."""
        if type_name.startswith("ARRAY["):
            low, high = type_name[6:type_name.index("]")].split("..")
            element = type_name[type_name.index(" OF ") + 4:]
            return (int(high) - int(low) + 1) * self.words_of(element)
        if type_name in TYPE_BYTES:
            return (TYPE_BYTES[type_name] + 1) // 2
        return self.type_words[type_name]

    def data_types(self, count):
        rng = self.rng
        names = []
        for t in range(count):
            words = 0
            name = f"Unit{t:03d}_T"
            self.tabs(1, f'<DDTSource DDTName="{name}" version="0.{t % 90 + 10}" '
                      'dateTime="dt#2024-11-05-14:21:07">')
            self.tabs(2, f"<comment>State and set points of process unit {t}</comment>")
            self.tabs(2, "<structure>")
            for m in range(rng.randint(8, 24)):
                kind = rng.random()
                if kind < 0.15:
                    type_name = f"ARRAY[0..{rng.choice([3, 7, 15])}] OF {rng.choice(WORD_TYPES)}"
                elif kind < 0.25 and names:
                    type_name = rng.choice(names)
                else:
                    type_name = rng.choice(ELEMENTARY)
                words += self.words_of(type_name)
                if rng.random() < 0.4:
                    self.tabs(3, f'<variables name="Member{m}" typeName="{type_name}">')
                    self.tabs(4, f"<comment>member {m} of unit {t}</comment>")
                    self.tabs(3, "</variables>")
                else:
                    self.tabs(3, f'<variables name="Member{m}" typeName="{type_name}">'
                              "</variables>")
            self.tabs(2, "</structure>")
            self.tabs(1, "</DDTSource>")
            names.append(name)
            self.type_words[name] = words
        return names

    def function_blocks(self, count):
        names = []
        for b in range(count):
            name = f"Valve{b:02d}_FB"
            self.tabs(1, f'<FBSource nameOfFBType="{name}" version="0.07" '
                      'dateTime="dt#2024-10-16-19:36:14">')
            self.tabs(2, "<inputParameters>")
            for k, (var, typ) in enumerate([("Open", "BOOL"), ("Close", "BOOL"),
                                            ("Timeout", "TIME")]):
                self.tabs(3, f'<variables name="{var}" typeName="{typ}">')
                self.tabs(4, f'<attribute name="PositionPin" value="{k + 1}"></attribute>')
                self.tabs(3, "</variables>")
            self.tabs(2, "</inputParameters>")
            self.tabs(2, "<outputParameters>")
            self.tabs(3, '<variables name="Opened" typeName="BOOL">')
            self.tabs(4, '<attribute name="PositionPin" value="1"></attribute>')
            self.tabs(3, "</variables>")
            self.tabs(2, "</outputParameters>")
            self.tabs(2, '<FBProgram name="Body">')
            lines = ["(* valve sequence *)"] + [
                f"IF Open AND NOT Close THEN Step := {k}; Opened := TRUE; END_IF;"
                for k in range(20)]
            self.tabs(3, "<STSource>" + CRLF.join(lines) + "</STSource>")
            self.tabs(2, "</FBProgram>")
            self.tabs(1, "</FBSource>")
            names.append(name)
        return names

    def tag(self):
        rng = self.rng
        return (f"{rng.choice(AREAS)}{rng.randint(1, 40):02d}_{rng.choice(THINGS)}"
                f"{rng.randint(1, 999):03d}_{rng.choice(SIGNALS)}")

    def words(self, low, high):
        return " ".join(self.rng.choice(WORDS) for _ in range(self.rng.randint(low, high)))

    # --------------------------------------------------------- references
    def topo_ref(self, kind):
        topo, channels = self.rng.choice(self.modules[kind])
        marker = {"di": "%I", "do": "%Q", "ai": "%IW", "ao": "%QW"}[kind]
        return f"{marker}{topo}.{self.rng.randint(1, channels)}"

    def mw(self):
        return f"%MW{self.rng.randint(1, MW_SPACE)}"

    def located(self, type_name, v):
        """A %MW address for variable v of the type: all its words up to
        MW_SPACE, or among the panel's words for every HIGH_EVERY-th
        variable of one or two words."""
        first = self.rng.randint(1, MW_SPACE)
        words = self.words_of(type_name)
        if words <= 2 and v % HIGH_EVERY == 0:
            first = HIGH_FIRST + first % (TOP_REGISTER - HIGH_FIRST - 1)
        else:
            first = min(first, MW_SPACE - words + 1)
        return f"%MW{first}"

    def status_word(self):
        rng = self.rng
        head = rng.randrange(3)
        node = rng.randint(1, 14)
        return f"%SW{341 + 65 * head + node - 1}" if rng.random() < 0.8 else \
            f"%SW{rng.randint(0, 180)}"

    # ---------------------------------------------------------- data block
    def data_block(self, target, types, blocks):
        rng = self.rng
        # A type too large to locate gives its place to one of these.
        small = [t for t in types if self.type_words[t] <= LOCATED_TYPE_WORDS]
        self.tabs(1, "<dataBlock>")
        v = 0
        while self.size < target:
            v += 1
            name = f"{self.tag()}_{v}"
            r = rng.random()
            comment = None
            if r < 0.30:
                typ, addr = rng.choice(ELEMENTARY), None
            elif r < 0.40:
                typ, addr = rng.choice(blocks), None
            elif r < 0.65:
                typ = rng.choice(WORD_TYPES)
                addr = self.located(typ, v)
            elif r < 0.70:
                typ = rng.choice(types)
                if self.type_words[typ] > LOCATED_TYPE_WORDS:
                    typ = small[v % len(small)]
                addr = self.located(typ, v)
            elif r < 0.75:
                typ = f"ARRAY[1..{rng.choice([4, 8, 16])}] OF INT"
                addr = self.located(typ, v)
            elif r < 0.82:
                typ, addr = "EBOOL", f"%M{rng.randint(1, 8000)}"
            elif r < 0.88:
                typ, addr = "EBOOL", self.topo_ref(rng.choice(["di", "do"]))
            elif r < 0.94:
                typ, addr = "INT", self.topo_ref(rng.choice(["ai", "ao"]))
            else:
                typ, addr = rng.choice(types), None
            if rng.random() < 0.5:
                comment = f"{self.words(3, 9)}, loop {rng.randint(1, 9999)}"
            located = f' topologicalAddress="{addr}"' if addr else ""
            head = f'<variables name="{name}" typeName="{typ}"{located}>'
            if comment:
                self.tabs(2, head)
                self.tabs(3, f"<comment>{comment}</comment>")
                if rng.random() < 0.2:
                    self.tabs(3, '<variableInit value="0"></variableInit>')
                self.tabs(2, "</variables>")
            else:
                self.tabs(2, head + "</variables>")
        self.tabs(1, "</dataBlock>")

    # ------------------------------------------------------------ sections
    def st_body(self, lines):
        rng = self.rng
        body = [f"(* unit control, generated section with {lines} lines *)"]
        while len(body) < lines:
            r = rng.random()
            if r < 0.15:
                body.append(f"IF {self.mw()} &gt; {rng.randint(0, 5000)} THEN {self.mw()} := "
                            f"{self.mw()} + {rng.randint(1, 9)}; {self.tag()} := TRUE; END_IF;")
            elif r < 0.30:
                body.append(f"IF {self.mw()} &gt; {rng.randint(0, 5000)} THEN")
                body.append(f"\t{self.mw()} := {self.mw()} + {rng.randint(1, 9)};")
                body.append("END_IF;")
            elif r < 0.40:
                body.append(f"IF {self.status_word()} = 0 THEN (* node on line *)")
                body.append(f"\t{self.tag()} := TRUE; (* {self.words(2, 6)} *)")
                body.append("END_IF;")
            elif r < 0.50:
                body.append(f"{self.topo_ref('ao')} := {self.topo_ref('ai')};")
            elif r < 0.58:
                body.append(f"{self.topo_ref('do')} := {self.topo_ref('di')} AND NOT Fault;")
            elif r < 0.70:
                body.append(f"Timer_{rng.randint(1, 400)}(IN := {self.tag()}, "
                            f"PT := t#{rng.randint(1, 60)}s);")
            elif r < 0.80:
                body.append(f"(* {self.words(4, 12)} *)")
            else:
                body.append(f"{self.tag()} := {self.tag()} + {self.tag()} * "
                            f"0.{rng.randint(1, 99)};")
        return body

    def st_program(self, name, kind, order, lines):
        order_attr = f' SectionOrder="{order}"' if kind == "section" else ""
        self.tabs(1, "<program>")
        self.tabs(2, f'<identProgram name="{name}" type="{kind}" task="MAST"{order_attr}>'
                  "</identProgram>")
        body = self.st_body(lines)
        self.tabs(2, "<STSource>" + body[0])
        for line in body[1:-1]:
            self.add(line)
        self.add(body[-1] + "</STSource>")
        self.tabs(1, "</program>")

    def fbd_program(self, name, order, blocks):
        rng = self.rng
        self.tabs(1, "<program>")
        self.tabs(2, f'<identProgram name="{name}" type="section" task="MAST" '
                  f'SectionOrder="{order}"></identProgram>')
        self.tabs(2, '<FBDSource nbRows="60" nbColumns="36">')
        for b in range(blocks):
            self.tabs(3, f'<FFBBlock instanceName="Timer_{rng.randint(1, 400)}" typeName="TON" '
                      f'additionnalPinNumber="0" enEnO="false" width="11" height="7">')
            self.tabs(4, f'<objPosition objectIdentifier="{b}" x="{4 + b % 7 * 12}" '
                      f'y="{2 + b // 7 * 9}"></objPosition>')
            self.tabs(4, f'<descriptionFFB execAfter="" '
                      f'internalName="FBI_{order}_{b}"></descriptionFFB>')
            pins = [("input", "IN", self.topo_ref("di")),
                    ("input", "PT", f"t#{rng.randint(1, 60)}s"),
                    ("output", "Q", self.mw())]
            for kind, formal, effective in pins:
                self.tabs(4, f'<{kind}Variable invertedPin="false" formalParameter="{formal}" '
                          f'effectiveParameter="{effective}"></{kind}Variable>')
            self.tabs(3, "</FFBBlock>")
        self.tabs(2, "</FBDSource>")
        self.tabs(1, "</program>")

    def logic(self, sections, subroutines):
        self.tabs(1, "<logicConf>")
        self.tabs(2, '<resource resName="Quantum" resIdent="140CPU65160 02.30">')
        self.tabs(3, '<taskDesc task="MAST" taskType="cyclic" valueType="0" maxExecTime="250">')
        for k, name in enumerate(sections, 1):
            self.tabs(4, f'<sectionDesc name="{name}" SectionOrder="{k}"></sectionDesc>')
        for name in subroutines:
            self.tabs(4, f'<SRDesc name="{name}"></SRDesc>')
        self.tabs(3, "</taskDesc>")
        self.tabs(3, '<FMDesc name="Functional Project" FMId="ROOT"></FMDesc>')
        self.tabs(2, "</resource>")
        self.tabs(1, "</logicConf>")


def build(size_mb, seed, screens=True, varied=False):
    rng = random.Random(seed)
    target = int(size_mb * 1_000_000)
    p = Project(rng, random.Random(seed * 7919 + 1) if varied else None)
    p.add('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>')
    p.add("<ZEFExchangeFile>")
    p.tabs(1, f'<fileHeader company="{VENDOR}" product="Control Expert V15.3 - 230214C" '
           'dateTime="date_and_time#2025-2-21-9:30:12" content="Project source file" '
           'DTDVersion="41"></fileHeader>')
    p.tabs(1, '<contentHeader name="BIGPLANT" version="0.0.311" '
           'dateTime="date_and_time#2025-2-21-9:29:51"></contentHeader>')
    p.io_configuration()
    p.communication()
    types = p.data_types(150)
    blocks = p.function_blocks(20)
    # Half the project is variables, the rest program sections; the sections
    # are made first, as the MAST task that lists them comes before them.
    p.data_block(p.size + (target - p.size) // 2, types, blocks)
    programs = Project(rng)
    programs.modules = p.modules
    sections = []
    subroutines = [f"Scale{k:02d}" for k in range(8)] if screens else []
    while p.size + programs.size + 80 * len(sections) < target:
        k = len(sections) + 1
        fbd = k % 5 == 0
        name = f"Unit{k:04d}_{'FBD' if fbd else 'ST'}"
        if fbd:
            programs.fbd_program(name, k, 90)
        else:
            programs.st_program(name, "section", k, 900)
        sections.append(name)
    for name in subroutines:
        programs.st_program(name, "SR", 0, 40)
    p.logic(sections, subroutines)
    p.lines.extend(programs.lines)
    p.size += programs.size
    if screens:
        p.tabs(1, '<IOScreen version="V1.0"></IOScreen>')
        p.tabs(1, '<animationTable name="Commissioning"></animationTable>')
    else:
        p.tabs(1, '<Documentation version="V1.0">')
        p.tabs(2, '<Station bDocumentationSave="0"></Station>')
        p.tabs(1, "</Documentation>")
        p.tabs(1, "<settings>")
        p.tabs(2, '<entryvalue ident="unity.fullScreen" value="0"></entryvalue>')
        p.tabs(1, "</settings>")
    p.add("</ZEFExchangeFile>")
    return p


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("size_mb", type=float, help="size of the project text in MB")
    parser.add_argument("archive", help="the .zef archive to write")
    parser.add_argument("--seed", type=int, default=16)
    parser.add_argument("--no-screens", action="store_true",
                        help="no subroutines, operator screens or animation tables")
    parser.add_argument("--varied", action="store_true",
                        help="DIO drops of shapes drawn from the seed")
    args = parser.parse_args()
    project = build(args.size_mb, args.seed, screens=not args.no_screens, varied=args.varied)
    text = (CRLF.join(project.lines) + CRLF).encode("utf-8")
    props = ('<?xml version="1.0" encoding="UTF-8"?><Properties><CategoryPLC>Quantum'
             '</CategoryPLC><Title>BIGPLANT</Title></Properties>').encode()
    topology = '<?xml version="1.0"?><FDTTopology></FDTTopology>'.encode("utf-16-le")
    definition = random.Random(args.seed).randbytes(64 * 1024)
    os.makedirs(os.path.dirname(os.path.abspath(args.archive)), exist_ok=True)
    with zipfile.ZipFile(args.archive, "w", zipfile.ZIP_DEFLATED, compresslevel=6) as archive:
        archive.writestr("DTM/", b"")
        archive.writestr("DTM/FDTDTMTopology.xml", topology)
        archive.writestr("Project_Definition.xpdf", definition)
        archive.writestr("props.xml", props)
        archive.writestr("unitpro.xef", text)
    print(f"{args.archive}: {len(project.lines) + 0} lines, {len(text) / 1e6:.1f} MB of project "
          f"text, archive {os.path.getsize(args.archive) / 1e6:.1f} MB")


if __name__ == "__main__":
    main()
