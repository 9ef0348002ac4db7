#!/usr/bin/env python3
"""Writes the characters' placeholder sprite sheets, their atlases, the common animator
controller (and one copy per character pointing at its own sheet) and the character templates.

Pure Python (zlib only); run from the repository root: tools/gen-character-art.py
The outputs are committed; rerun after changing the state list, the poses or the colours.
"""
import json
import math
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "characters")
W, H, PPU = 32, 48, 32

# name -> (body colour, data path, is hero, scale)
CHARACTERS = {
    "Vava": ((220, 60, 60), "heroes/Vava/Vava.json", True, 1.0),
    "Zeziz": ((60, 170, 230), "heroes/Zeziz/Zeziz.json", True, 1.0),
    "VuzeDad": ((240, 190, 40), "heroes/VuzeDad/VuzeDad.json", True, 1.1),
    "Vedade": ((170, 80, 220), "heroes/Vedade/Vedade.json", True, 0.95),
    "Zombie": ((90, 160, 70), "enemies/Zombie/Zombie.json", False, 1.0),
    "Brute": ((130, 100, 80), "enemies/Brute/Brute.json", False, 1.3),
    "Puppet": ((200, 170, 120), "enemies/Puppet/Puppet.json", False, 0.95),
}

# Animator state -> attack played there. The other heroes borrow Vava's set until they get their own.
HERO_ATTACKS = {"Combo1": "attacks/Vava_Combo1.json", "Combo2": "attacks/Vava_Combo2.json",
                "Combo3": "attacks/Vava_Combo3.json", "JumpAttack": "attacks/Vava_JumpAttack.json",
                "ChaseAttack": "attacks/Vava_RunningAttack.json", "Super": "attacks/Vava_Super.json",
                "Attack": "attacks/Vava_InGroundBlow.json", "GrabAttack": "attacks/Vava_Throw.json",
                "GrabAttackHold": "attacks/Vava_GrabPunch.json", "Charge": "attacks/Vava_Charge.json",
                "ChargeA": "attacks/Vava_ChargedPunch.json"}
ATTACKS = {"Vava": HERO_ATTACKS, "Zeziz": HERO_ATTACKS, "VuzeDad": HERO_ATTACKS, "Vedade": HERO_ATTACKS,
           "Zombie": {"Attack": "attacks/Zombie_Attack.json"},
           "Brute": {"Attack": "attacks/Brute_Attack.json", "ChaseAttack": "attacks/Brute_Grab.json"},
           "Puppet": {"Attack": "attacks/Puppet_Throw.json"}}
# The combo steps are separate animator states run by the one attack logic state.
LOGIC_NAME = {"Combo1": "Attack", "Combo2": "Attack", "Combo3": "Attack", "Charge": "Attack", "ChargeA": "Attack"}
# Get-hit states by hit select hundred (the variant is the remainder).
HIT_STATES = [("Hit", 0), ("Fall Hit", 100), ("Slide Hit", 300), ("Freeze Hit", 400), ("Burn Hit", 500),
              ("Throw Hit", 600), ("Lying Down Hit", 700)]

# Layer-0 animator states: (name, pose, frames, loop, frame rate)
STATES = [
    ("Idle", "stand", 4, True, 6), ("Move", "walk", 4, True, 8), ("Run", "run", 4, True, 12),
    ("Hit", "hit", 3, False, 10), ("Fall Hit", "fall", 3, False, 8), ("Burn Hit", "hit", 3, False, 10),
    ("Lying Down Hit", "lie", 3, False, 8), ("Slide Hit", "hit", 3, False, 10), ("Freeze Hit", "hit", 3, False, 6),
    ("Throw Hit", "fall", 3, False, 8), ("Trapped Hit", "sink", 3, False, 8), ("Hurricane Hit", "spin", 4, True, 12),
    ("Jump", "jump", 3, False, 8), ("ReverseJump", "jump", 3, False, 8), ("Attack", "punch", 3, False, 10),
    ("JumpAttack", "kick", 3, False, 10), ("ChaseAttack", "punch", 3, False, 10), ("Block", "block", 3, False, 8),
    ("GrabAttack", "punch", 3, False, 10), ("GrabAttackHold", "punch", 3, False, 10), ("Super", "win", 4, False, 10),
    ("TrappedDespawn", "sink", 3, False, 6), ("Stand", "crouch", 3, False, 8), ("Trapped", "sink", 3, True, 6),
    ("Grab", "block", 3, True, 6), ("Die", "lie", 3, False, 6), ("Fall Die", "lie", 3, False, 6),
    ("Instant Die", "lie", 3, False, 6), ("In Ground Die", "sink", 3, False, 6), ("UseWeapon", "punch", 3, False, 10),
    ("Pickup", "crouch", 3, False, 8), ("Win", "win", 3, True, 6), ("Lose", "crouch", 3, True, 4),
    ("StandFromTrap", "crouch", 3, False, 8), ("SpawnFromGround", "sink", 3, False, 8), ("Spawn", "crouch", 3, False, 8),
    ("SpawnLaying", "lie", 3, False, 8), ("JumpInSpawn", "jump", 3, False, 8), ("InstantSpawn", "stand", 1, False, 8),
    ("BonusLvlThrow", "punch", 3, False, 10), ("Boss Jump", "jump", 3, False, 8), ("Spawn Minions", "win", 3, False, 8),
    ("Dizzy", "spin", 4, True, 6), ("Combo1", "punch", 3, False, 10), ("Combo2", "punch", 3, False, 12),
    ("Combo3", "kick", 3, False, 10), ("Grabbed", "hit", 2, True, 4),
]
# Heroes charge a punch: A held past the first jab charges (the aura counts it), its release
# strikes once the charge has run past CHARGED_AT on the aura's clock (which starts at 0.5).
# They draw with the stand-up's and the punch's frames (no cells of their own on the sheets).
CHARGE_STATES = [("Charge", "crouch", 3, True, 6), ("ChargeA", "punch", 3, False, 10)]
FRAMES_OF = {"Charge": "Stand", "ChargeA": "Attack"}
CHARGED_AT = 1.0
LAYER1 = [("NoAura", None, 0, True, 8), ("Aura", "aura", 2, True, 8)]
# The heroes' cooperative grab attack: a leap over the held enemy and the landing slam, which
# finishes the combo with one blow however many heroes land.
DOUBLE_GRAB = {"Vava": "Vava_A_121_DoubleGrab", "Zeziz": "Zeziz_A_121_DoubleGrab", "VuzeDad": "VuzeDad_A_121_DoubleGrab",
               "Vedade": "Vedade_A_120_DoubleGrab"}
DOUBLE_GRAB_SLAM = "attacks/Vava_Throw.json"


def states_of(name):
    grab = DOUBLE_GRAB.get(name)
    charge = CHARGE_STATES if "Charge" in ATTACKS[name] else []
    return STATES + charge + ([(grab, "jump", 3, False, 10), (grab + "_Land", "punch", 3, False, 10)] if grab else [])


def attacks_of(name):
    grab = DOUBLE_GRAB.get(name)
    return dict(ATTACKS[name], **{grab + "_Land": DOUBLE_GRAB_SLAM}) if grab else ATTACKS[name]

F, I, B, T = "float", "int", "bool", "trigger"
DEFAULT_PARAMETERS = [
    ("DistanceToTheGround", F), ("VelocityX", F), ("VelocityY", F), ("VelocityZ", F), ("Velocity", F),
    ("HitResetCooldown", F), ("MoveDirectionX", F), ("MoveDirectionZ", F), ("AuraCharingTime", F),
    ("NormalizedTime", F), ("RealTime", F), ("HitSelect", I), ("GrabSelect", I), ("Hp", F), ("Hit", B),
    ("Grabbed", B), ("CanGrab", B), ("Grabbing", B), ("GrabCount", I), ("ComboGrabVariant", I),
    ("CanPickWeapon", B), ("HasWeapon", B), ("APressed", B), ("AReleased", B), ("BPressed", B),
    ("JumpPressed", B), ("SuperPressed", B), ("TauntPressed", B), ("BotCombo1Pressed", B),
    ("BotCombo2Pressed", B), ("BotCombo3Pressed", B), ("BotCombo4Pressed", B), ("InGround", B), ("Dizzy", B),
    ("Running", B), ("LastAttackWasSuccesful", B), ("Win", B), ("Lose", B), ("HitTrigger", T),
    ("NearbyEnemyInGround", B), ("IsControllerBlocked", B), ("ChaseMode", B), ("WackAMole", B), ("Reset", T),
    ("SpawnVariant", I), ("DistanceToBoundL", F), ("DistanceToBoundR", F), ("DistanceToNearestBound", F),
    ("LooksLeft", B), ("PlayerCombo", B), ("Bowling", B), ("End", T), ("GrabbingItem", B),
    ("SuperUseCooldown", F), ("ForceIdle", T), ("JumpACooldown", F),
]
EXTRA_PARAMETERS = [("GroundDetected", B), ("ComboAttack", B), ("CanPerformSlideAttack", B),
                    ("ComboAttackStarted", B), ("ComboVariant", I), ("SuperActive", B), ("BlockAnyState", I),
                    ("ChargeHeld", B)]
# States an attack or hit may not be cut into (their record's block value). Hits cut in below
# HIT_BLOCK and deaths and the end poses below END_BLOCK; a hero under the modifier without
# charged attacks runs 10 higher everywhere, which keeps neither out but keeps the charge (the
# aura layer) below CHARGE_BLOCK out, as it is out of a super, a death or an end pose.
BLOCKING = {"Super": 50, "Die": 100, "Fall Die": 100, "Instant Die": 100, "In Ground Die": 100, "Win": 100, "Lose": 100,
            "TrappedDespawn": 100}
HIT_BLOCK, END_BLOCK, CHARGE_BLOCK = 50, 100, 10
# The moves that may leave a state (the record's exits; the enemy AI asks them of "A").
GROUND_EXITS = ["A", "B", "Block", "Jump"]
EXITS = {"Idle": GROUND_EXITS, "Move": GROUND_EXITS, "Run": GROUND_EXITS, "Jump": ["A"], "ReverseJump": ["A"],
         "Combo1": ["A"], "Combo2": ["A"], "Grab": ["A"]}
# Boss-only states are entered from the bot-combo buttons only in boss controllers and the common one.
BOSS_MOVES = [("Boss Jump", "BotCombo1Pressed"), ("Spawn Minions", "BotCombo2Pressed")]
# Enemies whose tree asks for their second attack with a bot-combo move instead of a running A:
# the brute's grab between its smashes.
BOT_ATTACKS = {"Brute": ("ChaseAttack", "BotCombo1")}


def sprite_name(state, i):
    return state.replace(" ", "_") + "_" + str(i)


# ---- drawing --------------------------------------------------------------------------------

def blank():
    return [[(0, 0, 0, 0)] * W for _ in range(H)]


def put(px, x, y, c):
    x, y = int(round(x)), int(round(y))
    if 0 <= x < W and 0 <= y < H:
        px[y][x] = c


def disc(px, cx, cy, r, c):
    for y in range(int(cy - r) - 1, int(cy + r) + 2):
        for x in range(int(cx - r) - 1, int(cx + r) + 2):
            if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                put(px, x, y, c)


def line(px, x0, y0, x1, y1, c, width=2):
    steps = int(max(abs(x1 - x0), abs(y1 - y0)) * 2) + 1
    for s in range(steps + 1):
        t = s / steps
        disc(px, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width / 2, c)


def rotate(px, degrees):
    """Turns the whole figure about its feet (for lying poses)."""
    out = blank()
    a = math.radians(degrees)
    cx, cy = W / 2, H - 2
    for y in range(H):
        for x in range(W):
            sx = (x - cx) * math.cos(a) - (y - cy) * math.sin(a) + cx
            sy = (x - cx) * math.sin(a) + (y - cy) * math.cos(a) + cy
            ix, iy = int(round(sx)), int(round(sy))
            if 0 <= ix < W and 0 <= iy < H:
                out[y][x] = px[iy][ix]
    return out


def figure(body, pose, frame, frames):
    """A stick-and-block figure facing right; y grows downwards, feet at the bottom row."""
    px = blank()
    dark = tuple(int(c * 0.55) for c in body) + (255,)
    light = tuple(min(255, int(c * 1.3) + 30) for c in body) + (255,)
    skin = (236, 188, 150, 255)
    col = body + (255,)
    phase = frame / max(1, frames) * 2 * math.pi
    hip_y, shoulder_y, head_y, lean, dy = 30, 15, 8, 0, 0
    legs = [(-3, 0), (3, 0)]
    arms = [(-6, 8), (6, 8)]
    if pose == "walk":
        s = math.sin(phase) * 4
        legs, arms = [(-s, 0), (s, 0)], [(s - 2, 8), (-s + 2, 8)]
    elif pose == "run":
        s = math.sin(phase) * 7
        lean, legs, arms = 3, [(-s, -2 * abs(math.cos(phase))), (s, 0)], [(s + 2, 4), (-s + 4, 6)]
    elif pose == "jump":
        dy, legs, arms = -4 - 2 * frame, [(-4, -7), (4, -5)], [(-7, -6), (7, -6)]
    elif pose in ("punch", "kick"):
        reach = [4, 11, 6][min(frame, 2)]
        if pose == "punch":
            arms = [(-5, 6), (reach + 2, 0)]
        else:
            legs, dy = [(-3, 0), (reach + 2, -9)], -3
    elif pose == "block":
        arms = [(6, -2), (8, 0)]
    elif pose == "hit":
        lean, arms = -4 - frame, [(-8, 2), (-4, 6)]
    elif pose == "win":
        arms, dy = [(-6, -14), (6, -14)], -2 * (frame % 2)
    elif pose == "crouch":
        dy, legs = 8 - 3 * frame, [(-6, -3), (6, -3)]
    elif pose == "spin":
        lean = [-4, 0, 4, 0][frame % 4]
        arms = [(-9, 0), (9, 0)] if frame % 2 else [(-4, 9), (4, 9)]
    elif pose == "sink":
        dy = 10 + 4 * (frame % 3)
    feet_y = H - 2
    hip = (W / 2 + lean * 0.3, hip_y + dy)
    sh = (W / 2 + lean, shoulder_y + dy)
    for lx, ly in legs:
        line(px, hip[0], hip[1], W / 2 + lx, min(feet_y, feet_y + ly + max(0, dy if pose == "crouch" else 0)), dark, 3)
    for yy in range(int(sh[1]), int(hip[1]) + 1):
        t = (yy - sh[1]) / max(1, hip[1] - sh[1])
        cx = sh[0] + (hip[0] - sh[0]) * t
        for xx in range(int(cx - 6), int(cx + 7)):
            put(px, xx, yy, col)
    for ax, ay in arms:
        line(px, sh[0], sh[1] + 1, sh[0] + ax, sh[1] + ay + 6, light, 2)
    disc(px, sh[0] + 1, head_y + dy, 4.5, skin)
    put(px, sh[0] + 3, head_y + dy - 1, (20, 20, 20, 255))  # the eye shows the facing
    if pose == "aura":
        px = blank()
        for a in range(0, 360, 12):
            r = 13 + 2 * frame
            disc(px, W / 2 + r * math.cos(math.radians(a)) * 0.8, 26 + r * math.sin(math.radians(a)), 1.2,
                 light[:3] + (160,))
    if pose == "lie" or pose == "fall":
        px = rotate(px, -90 if pose == "lie" else -30 * (frame + 1))
    if pose == "sink":
        for y in range(H - 6, H):
            for x in range(4, W - 4):
                put(px, x, y, (90, 70, 50, 255))
    return px


def write_png(path, w, h, pixels):
    raw = b"".join(b"\x00" + b"".join(bytes(p) for p in row) for row in pixels)

    def chunk(tag, data):
        c = struct.pack(">I", len(data)) + tag + data
        return c + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def write_json(path, data):
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


# ---- sheets ---------------------------------------------------------------------------------

def sheet(name, body):
    cells = []
    for state, pose, frames, _, _ in states_of(name) + LAYER1:
        if state in FRAMES_OF:
            continue
        for i in range(frames):
            cells.append((sprite_name(state, i), figure(body, pose, i, frames)))
    cols = 16
    rows = (len(cells) + cols - 1) // cols
    img = [[(0, 0, 0, 0)] * (cols * W) for _ in range(rows * H)]
    sprites = []
    for n, (sname, px) in enumerate(cells):
        ox, oy = (n % cols) * W, (n // cols) * H
        for y in range(H):
            img[oy + y][ox:ox + W] = px[y]
        sprites.append({"name": sname, "rect": [ox, oy, W, H], "pivot": [0.5, 0.0]})
    write_png(os.path.join(ROOT, "art", name + ".png"), cols * W, rows * H, img)
    write_json(os.path.join(ROOT, "art", name + ".atlas.json"),
               {"type": "Engine.SpriteAtlas", "name": name, "texture": "characters/art/" + name + ".png",
                "pixelsPerUnit": PPU, "sprites": sprites})


# ---- the controller -------------------------------------------------------------------------

def cond(p, mode="true", threshold=None):
    c = {"parameter": p, "mode": mode}
    if threshold is not None:
        c["threshold"] = threshold
    return c


STILL = [cond("MoveDirectionX", "less", 0.1), cond("MoveDirectionX", "greater", -0.1),
         cond("MoveDirectionZ", "less", 0.1), cond("MoveDirectionZ", "greater", -0.1)]
MOVING = [[cond("MoveDirectionX", "greater", 0.1)], [cond("MoveDirectionX", "less", -0.1)],
          [cond("MoveDirectionZ", "greater", 0.1)], [cond("MoveDirectionZ", "less", -0.1)]]
LANDED = [cond("RealTime", "greater", 0.15), cond("GroundDetected"), cond("DistanceToTheGround", "less", 0.05)]


def to(dest, conds=None, exit_time=None):
    t = {"to": dest}
    if conds:
        t["conditions"] = conds
    if exit_time is not None:
        t["exitTime"] = exit_time
    return t


# A unit caught by a hold while on its feet plays the held pose; hits and deaths cut in as anywhere.
HELD = {"to": "Grabbed", "conditions": [{"parameter": "Grabbed", "mode": "true"}]}


def ground_attacks(state, attacks, boss, bot_attack=None):
    """Attack starts from standing, walking and running; the running attack replaces the combo on the run.
    A grab candidate in reach is grabbed, a held weapon swings, a pick-up underfoot is taken."""
    out = [to("Dizzy", [cond("Dizzy")]), to("Grab", [cond("CanGrab")])]
    if "Super" in attacks:
        out.append(to("Super", [cond("SuperPressed")]))
    if state != "Run":
        out.append(to("Pickup", [cond("APressed"), cond("CanPickWeapon")]))
    out.append(to("UseWeapon", [cond("APressed"), cond("HasWeapon")]))
    if boss and state != "Run":
        out += [to(s, [cond(p)]) for s, p in BOSS_MOVES]
    if bot_attack:
        out.append(to(bot_attack[0], [cond(bot_attack[1] + "Pressed")]))
    elif state == "Run" and "ChaseAttack" in attacks:
        out.append(to("ChaseAttack", [cond("APressed")]))
    if "Combo1" in attacks and "Attack" in attacks:
        # A hero's plain attack is the blow on an enemy stuck in the ground just ahead.
        out.append(to("Attack", [cond("APressed"), cond("NearbyEnemyInGround")]))
    for first in ("Combo1", "Attack"):
        if first in attacks:
            out.append(to(first, [cond("APressed")]))
            break
    return out


def locomotion(state, attacks, boss, double_grab=None, bot_attack=None):
    """Transitions out of each state for walking, running, jumping, turning mid-air, guarding, attacks,
    grabs, weapons, pick-ups, the ground trap and hits."""
    ground_actions = [to("Jump", [cond("JumpPressed")]), to("Block", [cond("BPressed")])]
    if state in ("Idle", "Move", "Run"):
        ground_actions = [HELD] + ground_attacks(state, attacks, boss, bot_attack) + ground_actions
    if state == "Idle":
        return ground_actions + [to("Run", [cond("Running")] + m) for m in MOVING] + [to("Move", m) for m in MOVING]
    if state == "Move":
        return ground_actions + [to("Run", [cond("Running")]), to("Idle", STILL)]
    if state == "Run":
        return ground_actions + [to("Move", [cond("Running", "false")]), to("Idle", STILL)]
    air_attack = [to("JumpAttack", [cond("APressed")])] if "JumpAttack" in attacks else []
    if state == "Jump":
        return air_attack + [
            to("ReverseJump", [cond("VelocityX", "greater", 0.5), cond("MoveDirectionX", "less", -0.5)]),
            to("ReverseJump", [cond("VelocityX", "less", -0.5), cond("MoveDirectionX", "greater", 0.5)]),
            to("Idle", LANDED)]
    if state == "ReverseJump":
        return air_attack + [to("Idle", LANDED)]
    if state == "JumpAttack":
        return [to("Idle", LANDED)]
    if state in ("Combo1", "Combo2"):
        # The next step is taken on a press once the swing has struck (its hit event sits at a third).
        nxt = "Combo2" if state == "Combo1" else "Combo3"
        out = [to(nxt, [cond("APressed"), cond("NormalizedTime", "greater", 0.5)])]
        if state == "Combo1" and "Charge" in attacks:
            # Still held once the jab is over: the charge, while the aura can count it.
            out.append(to("Charge", [cond("ChargeHeld"), cond("AuraCharingTime", "greater", 0)], exit_time=1.0))
        return out + [to("Idle", exit_time=1.0)]
    if state == "Charge":
        # Held too long the charge dazes; let go charged it strikes, let go early it is lost.
        return [to("Dizzy", [cond("Dizzy")]),
                to("ChargeA", [cond("ChargeHeld", "false"), cond("AuraCharingTime", "greater", CHARGED_AT)]),
                to("Idle", [cond("ChargeHeld", "false")])]
    if state in ("Combo3", "Attack", "ChaseAttack", "Super", "ChargeA"):
        return [to("Idle", exit_time=1.0)]
    if state in ("Hit", "Slide Hit", "Freeze Hit", "Burn Hit"):
        return [to("Dizzy", [cond("Dizzy")], exit_time=1.0), to("Idle", exit_time=1.0)]
    if state in ("Fall Hit", "Throw Hit"):
        # Down on the ground first, then up again.
        return [to("Stand", [cond("GroundDetected")], exit_time=1.0)]
    if state == "Lying Down Hit":
        return [to("Stand", exit_time=1.0)]
    if state == "Stand":
        return [to("Idle", exit_time=1.0)]
    if state == "Dizzy":
        return [HELD, to("Idle", [cond("Dizzy", "false")])]
    if state == "Block":
        return [HELD, to("Idle", exit_time=1.0)]
    if state == "Grabbed":
        # Held: a pose without logic, so nothing the unit's driver asks moves it; hits cut in.
        return [to("Idle", [cond("Grabbed", "false")])]
    if state in ("Spawn", "SpawnLaying", "JumpInSpawn", "InstantSpawn", "SpawnFromGround"):
        return [to("Idle", exit_time=1.0)]
    if double_grab and state == double_grab:
        return [to(double_grab + "_Land", exit_time=1.0)]
    if double_grab and state == double_grab + "_Land":
        return [to("Idle", exit_time=1.0)]
    if state == "Grab":
        # Holding: with another hero on the same enemy the cooperative attack, else a bonus-game
        # throw, a throw to the side held, hits on the held one, or let go. A grabbed prop takes
        # no press (the state drops it); the attack button's release throws it.
        together = [to(double_grab, [cond("APressed"), cond("GrabCount", "greater", 1)])] if double_grab else []
        return together + [to("BonusLvlThrow", [cond("APressed"), cond("Bowling")]),
                to("GrabAttack", [cond("APressed"), cond("MoveDirectionX", "greater", 0.5)]),
                to("GrabAttack", [cond("APressed"), cond("MoveDirectionX", "less", -0.5)]),
                to("GrabAttackHold", [cond("APressed")]),
                to("GrabAttack", [cond("GrabbingItem"), cond("AReleased")]), to("Idle", [cond("Grabbing", "false")])]
    if state == "GrabAttackHold":
        return [to("Grab", [cond("Grabbing")], exit_time=1.0), to("Idle", exit_time=1.0)]
    if state in ("GrabAttack", "BonusLvlThrow", "UseWeapon", "Pickup", "Boss Jump", "Spawn Minions"):
        return [to("Idle", exit_time=1.0)]
    if state == "Trapped":
        return [to("TrappedDespawn", [cond("End")]), to("StandFromTrap", [cond("InGround", "false")])]
    if state == "Trapped Hit":
        return [to("Trapped", [cond("InGround")], exit_time=1.0), to("StandFromTrap", exit_time=1.0)]
    if state == "StandFromTrap":
        return [to("Idle", exit_time=1.0)]
    if state == "Hurricane Hit":
        return [to("Stand", [cond("GroundDetected"), cond("HitResetCooldown", "less", 0)])]
    # Dying, the end poses and the trap's end stay where they are: the dying handler takes the unit.
    return []


def clip(state, frames, loop, rate, atlas):
    c = {"name": state, "frameRate": rate, "loop": loop,
         "tracks": [{"path": "Flip/Offset/Sprite", "component": "SpriteRenderer", "property": "sprite",
                     "type": "sprite", "atlas": atlas,
                     "frames": [sprite_name(FRAMES_OF.get(state, state), i) for i in range(frames)]}]}
    length = frames / rate
    if state in ("Attack", "Combo1", "Combo2", "Combo3", "JumpAttack", "ChaseAttack", "UseWeapon", "GrabAttack",
                 "GrabAttackHold", "BonusLvlThrow", "Super", "ChargeA"):
        c["events"] = [{"time": round(length * 0.34, 4), "function": "SetAttackCollider"},
                       {"time": round(length * 0.99, 4), "function": "DisableAttackCollider"}]
    if state in ("Move", "Run"):
        # The trail starts afresh with the stride; each foot steps on its own frame, prints pointing
        # along the walk (0, Horizontal).
        c["events"] = [{"time": 0, "function": "EnableFootprints"},
                       {"time": round(length * 0.25, 4), "function": "EnableLeftFootprintEmiter", "int": 0},
                       {"time": round(length * 0.75, 4), "function": "EnableRightFootprintEmiter", "int": 0}]
    return c


def record(state, layer, attacks=None, bot_attack=None):
    del layer  # the animator knows the layer
    fields = {"stateName": LOGIC_NAME.get(state, state), "BlockAnyState": BLOCKING.get(state, -1)}
    if state in EXITS:
        fields["exits"] = EXITS[state] + ([bot_attack[1]] if bot_attack and EXITS[state] is GROUND_EXITS else [])
    if attacks and state in attacks:
        fields["clip"] = state
        fields["AttackConfig"] = attacks[state]
    return {"class": "Core.Character.RunningAnimOptimize", "fields": fields}


def controller(name, atlas, attacks, boss, double_grab=None, states=STATES, bot_attack=None):
    params = [{"name": n, "type": k} for n, k in DEFAULT_PARAMETERS + EXTRA_PARAMETERS]
    for p in params:
        if p["name"] == "Hp":
            p["default"] = 1
        if p["name"] in ("HitSelect", "GrabSelect"):
            p["default"] = -1
    clips, base = [], []
    for state, pose, frames, loop, rate in states:
        clips.append(clip(state, frames, loop, rate, atlas))
        base.append({"name": state, "clip": state, "behaviours": [record(state, 0, attacks, bot_attack)],
                     "transitions": locomotion(state, attacks, boss, double_grab, bot_attack)})
    spawn = [("Spawn", 0), ("InstantSpawn", 1), ("JumpInSpawn", 3), ("SpawnFromGround", 4), ("SpawnLaying", 5)]
    below_end = cond("BlockAnyState", "less", END_BLOCK)
    below_hit = cond("BlockAnyState", "less", HIT_BLOCK)
    hit = cond("HitTrigger")
    any_state = [to("Win", [cond("Win"), below_end]), to("Lose", [cond("Lose"), below_end]),
                 to("Idle", [cond("ForceIdle")])]
    any_state += [to(s, [cond("Reset"), cond("SpawnVariant", "equals", v)]) for s, v in spawn]
    # A lethal blow: in the ground, while held, after a falling hit, or plain.
    dead = [hit, cond("Hp", "less", 0), below_end]
    any_state += [to("In Ground Die", dead + [cond("InGround")]), to("Instant Die", dead + [cond("Grabbed")]),
                  to("Fall Die", dead + [cond("HitSelect", "greater", 99), cond("HitSelect", "less", 200)]),
                  to("Die", dead)]
    # A hit cuts into anything but the states that block it (super, dying, the end of the stage);
    # stuck in the ground it is the trapped hit, and an in-ground hit sinks the unit.
    any_state += [to("Trapped Hit", [hit, cond("InGround"), below_hit]),
                  to("Trapped", [hit, cond("HitSelect", "greater", 199), cond("HitSelect", "less", 300), below_hit]),
                  to("Hurricane Hit", [hit, cond("HitSelect", "greater", 799), cond("HitSelect", "less", 900),
                                       below_hit])]
    any_state += [to(s, [hit, cond("HitSelect", "greater", v - 1), cond("HitSelect", "less", v + 100), below_hit])
                  for s, v in HIT_STATES]
    for t in any_state:
        if t["to"] in ("Win", "Lose", "In Ground Die", "Instant Die", "Fall Die", "Die", "Trapped"):
            t["canTransitionToSelf"] = False
    clips.append(clip("Aura", 2, True, 8, atlas))
    aura = [{"name": "NoAura", "behaviours": [record("NoAura", 1)],
             "transitions": [to("Aura", [cond("AuraCharingTime", "greater", 0),
                                         cond("BlockAnyState", "less", CHARGE_BLOCK)]),
                             # The charge button going down brings the aura in to count the charge.
                             to("Aura", [cond("ChargeHeld"), cond("BlockAnyState", "less", CHARGE_BLOCK)])]},
            {"name": "Aura", "clip": "Aura", "behaviours": [record("Aura", 1)],
             "transitions": [to("NoAura", [cond("AuraCharingTime", "less", 0.0001)])]}]
    return {"name": name, "parameters": params, "clips": clips,
            "layers": [{"name": "Base", "defaultState": "Idle", "states": base, "anyState": any_state},
                       {"name": "Aura", "defaultState": "NoAura", "states": aura},
                       {"name": "Extra", "states": [{"name": "Empty", "behaviours": [record("Empty", 2)]}]}]}


def grapple_handler(hero, name=None):
    """Heroes grab and hold enemies, together too; enemies are held but take nobody (0 holders).
    An enemy whose attack holds a hero steps up to him rather than pulling him in."""
    out = {"type": "Core.GrappleHandler", "multipleGrabGlobalData": "characters/common/MultipleGrab.json",
           "isPlayer": hero}
    if not hero:
        out.update({"GrappleTypeSingle": "None", "GrappleTypeMultiGrappled": "None", "MaxGrappleWithAllies": 0})
        if name in BOT_ATTACKS:
            out["PositionFixModeSingle"] = "AttackerToVictim"
    return out


# Weapons an enemy carries from its spawn: the puppet shoots pebbles with a slingshot.
# Heroes whose sprite draws with the improved custom-lights shader (its softer swaps and rim light).
IMPROVED_SHADER = {"Vedade"}
CARRIED_WEAPONS = {"Puppet": ["items/Slingshot.template.json"]}


def template(name, data, hero, scale):
    out = {"type": "Core.Character.CharacterTemplate", "name": name + "Template",
            "character": "characters/" + data, "controller": "characters/animator/" + name + ".controller.json",
            "firstSprite": "characters/art/" + name + ".atlas.json#Idle_0", "spriteScale": scale,
            "capsuleRadius": 0.3, "capsuleHeight": round(1.45 * scale, 3),
            "bodyBox": {"center": [0, 0.75 * scale, 0], "size": [0.7, 1.5 * scale, 0.4]},
            "hitBox": {"center": [0.55, 0.9 * scale, 0], "size": [0.6, 0.5, 0.4]},
            "useFixed": False, "playerSlot": hero, "isPlayer": hero,
            "grappleHandler": grapple_handler(hero, name),
            # The charge glow the aura measures, and the heroes' grab-punch flash.
            "activatorKeys": ["characters/common/StunA.json"] + (["effects/VavaGrabAttack.json"] if hero else []),
            "grabBox": {"center": [0.3, 0.75 * scale, 0], "size": [0.2, 1.0 * scale, 0.4]}}
    if name in IMPROVED_SHADER:
        items = list(out.items())
        at = list(out).index("spriteScale") + 1
        out = dict(items[:at] + [("spriteShader", "Shader Graphs/CustomLightsImproved")] + items[at:])
    if hero:
        # Heroes' criticals are on, and each wears the player marker its slot's colour reaches.
        out["enableSmashCrushEffect"] = True
        out["indicator"] = "characters/common/PlayerIndicator.template.json"
    else:
        # Enemies think with their behaviour trees (assets/ai/trees/<Name>.json).
        out["moveController"] = {"type": "Core.AI.BehaviourTreeAIController"}
        out["behaviorTree"] = "ai/trees/" + name + ".json"
        if name in CARRIED_WEAPONS:
            out["weapons"] = CARRIED_WEAPONS[name]
    return out


def main():
    for d in ("art", "animator", "templates"):
        os.makedirs(os.path.join(ROOT, d), exist_ok=True)
    write_json(os.path.join(ROOT, "animator", "Common.controller.json"),
               controller("Common", "characters/art/Vava.atlas.json", HERO_ATTACKS, True, states=STATES + CHARGE_STATES))
    for name, (body, data, hero, scale) in CHARACTERS.items():
        sheet(name, body)
        write_json(os.path.join(ROOT, "animator", name + ".controller.json"),
                   controller(name, "characters/art/" + name + ".atlas.json", attacks_of(name), False,
                              DOUBLE_GRAB.get(name), states_of(name), BOT_ATTACKS.get(name)))
        write_json(os.path.join(ROOT, "templates", name + ".template.json"), template(name, data, hero, scale))
        # What the character data streams: a counted handle on the controller file.
        write_json(os.path.join(ROOT, "animator", name + ".animator.json"),
                   {"type": "Core.AnimatorControllerAsset", "name": name,
                    "controller": "characters/animator/" + name + ".controller.json"})


if __name__ == "__main__":
    main()
