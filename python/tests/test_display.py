"""The display on the streamed driver: every wiring on a few geometries, the
settings as the bench's display shows them, and the failures."""

import warnings

import pytest

import lptbus

BOARDS = [  # (address, wiring): the classic board, backpacks on a PCF8574 and a PCF8574A
    (0x38, "classic"),
    (0x27, "backpack"),
    (0x3F, "backpack"),
]
GEOMETRIES = ["8x1", "16x1", "16x2", "24x2", "16x4", "20x4", "40x2"]


@pytest.fixture
def board(request):
    """A bench with the display of one of the BOARDS, 16x2, initialised."""
    address, wiring = request.param
    with lptbus.Bench(display_address=address, display_wiring=wiring) as bench, lptbus.open() as bus:
        lcd = bus.display(address, wiring=wiring)
        lcd.init()
        yield bench, lcd


@pytest.mark.parametrize("address, wiring", BOARDS)
@pytest.mark.parametrize("geometry", GEOMETRIES)
def test_every_row_reads_back_what_was_printed(address, wiring, geometry):
    columns, rows = map(int, geometry.split("x"))
    with lptbus.Bench(display_address=address, display_wiring=wiring, geometry=geometry) as bench, \
            lptbus.open() as bus:
        lcd = bus.display(address, wiring=wiring, geometry=geometry)
        lcd.init()
        lines = [f"row {row}".ljust(columns - 1, ".") + "|" for row in range(rows)]
        for row, line in enumerate(lines):
            lcd.print(line[:3], row=row)
            lcd.print(line[3:])  # on from the cursor
        assert [lcd.read(row=row) for row in range(rows)] == lines
        assert lcd.read(row=rows - 1, col=columns - 2, count=2) == ".|"
        picture = bench.picture()
    for line in lines:
        assert f"|{line}|" in picture
    assert all(t.acknowledged for t in bench.transactions)


@pytest.mark.parametrize("board", BOARDS, indirect=True)
def test_settings_show_on_the_display(board):
    bench, lcd = board
    lcd.print("Hi", row=1, col=4)
    assert lcd.address_counter == 0x40 + 6
    assert "cursor at row 1 col 6, underline off, blink off" in bench.picture()
    lcd.cursor, lcd.blink = True, True
    assert "underline on, blink on" in bench.picture()
    lcd.backlight = False
    lcd.visible = False
    assert (lcd.cursor, lcd.blink, lcd.visible, lcd.backlight) == (True, True, False, False)
    assert "display off, backlight off" in bench.picture()
    lcd.visible = lcd.backlight = True
    lcd.clear()
    assert lcd.read(row=1) == " " * 16 and lcd.address_counter == 0x40 + 16
    lcd.home()
    assert lcd.address_counter == 0


@pytest.mark.parametrize("board", BOARDS[:2], indirect=True)
def test_custom_characters_and_text_direction(board):
    bench, lcd = board
    lcd.define_char(1, [0x00, 0x0A, 0x1F, 0x1F, 0x0E, 0x04, 0x00, 0x00])
    lcd.print("\x00\x01A", row=0, col=0)  # code 0 goes out too
    assert lcd.read(row=0, col=0, count=3) == "\ue000\ue001A"  # custom characters read back as U+E000 + n
    assert lcd.read_codes(row=0, col=0, count=3) == b"\x00\x01A"
    lcd.print("\ue001", row=0, col=2)
    assert lcd.read_codes(row=0, col=2, count=1) == b"\x01"
    lcd.left_to_right = False
    lcd.print("xy", row=1, col=5)
    lcd.left_to_right = True  # a read runs the way the text does
    assert lcd.read(row=1, col=4, count=2) == "yx"
    lcd.scroll_left()
    lcd.scroll_right()
    assert "cursor" in bench.picture()


@pytest.mark.parametrize("left_to_right, autoscroll, row, cursor", [
    (True, False, "          abc   ", 13),
    (False, False, "        cba     ", 7),
    # Each character shifts the glass: the text piles up beside the cursor,
    # which stays in column 10.
    (True, True, "       abc      ", 13),
    (False, True, "           cba  ", 7),
])
def test_direction_and_autoscroll_show_on_the_glass(left_to_right, autoscroll, row, cursor):
    with lptbus.Bench(display_address=0x27, display_wiring="backpack") as bench, lptbus.open() as bus:
        lcd = bus.display(0x27, wiring="backpack")
        lcd.init()
        lcd.left_to_right = left_to_right
        lcd.autoscroll = autoscroll
        lcd.set_cursor(0, 10)  # row first, then column
        lcd.print("abc")
        assert (lcd.left_to_right, lcd.autoscroll) == (left_to_right, autoscroll)
        assert f"|{row}|" in bench.picture()
        assert lcd.address_counter == cursor
        lcd.init()
        assert (lcd.left_to_right, lcd.autoscroll) == (True, False)


@pytest.mark.parametrize("address, wiring, faults, error, index", [
    (0x38, "classic", {"absent_expanders": [0]}, lptbus.NoAcknowledge, -1),
    (0x38, "classic", {"nack_data_expanders": [0]}, lptbus.NoAcknowledge, None),
    (0x27, "backpack", {"scl_stuck_low": True}, lptbus.BusTimeout, None),
])
def test_failures_on_the_way(address, wiring, faults, error, index):
    with lptbus.Bench(display_address=address, display_wiring=wiring) as bench, lptbus.open() as bus:
        lcd = bus.display(address, wiring=wiring)
        bench.set_faults(**faults)
        with pytest.raises(error) as raised:
            lcd.init()
    if error is lptbus.NoAcknowledge:
        assert (raised.value.address, raised.value.index) == (address, index)


def test_a_display_whose_busy_flag_stays_set_times_out():
    with lptbus.Bench(faults={"display_busy_forever": True}), lptbus.open() as bus:
        lcd = bus.display()
        lcd.init()
        with pytest.raises(lptbus.BusTimeout):
            lcd.address_counter


def test_no_expander_at_the_address(bus):
    with pytest.raises(lptbus.NoAcknowledge) as raised:
        bus.display(0x27, wiring="backpack")
    assert (raised.value.address, raised.value.index) == (0x27, -1)
    assert "0x27 at its address" in str(raised.value)


@pytest.mark.parametrize("arguments", [
    {"address": 0x30}, {"wiring": "parallel"}, {"geometry": "17x3"}, {"geometry": "wide"},
])
def test_what_the_driver_does_not_take(bus, arguments):
    with pytest.raises(ValueError):
        bus.display(**arguments)


@pytest.mark.parametrize("board", BOARDS[:1], indirect=True)
def test_outside_the_geometry(board):
    _, lcd = board
    for call in (lambda: lcd.print("x", row=2), lambda: lcd.read(row=0, col=10, count=7),
                 lambda: lcd.print("x", row=-1), lambda: lcd.print(b"x", col=-1),
                 lambda: lcd.define_char(8, [0] * 8), lambda: lcd.define_char(0, [0] * 7),
                 lambda: lcd.define_char(0, [32] + [0] * 7), lambda: lcd.define_char(0, [0] * 7 + [-1])):
        with pytest.raises(ValueError):
            call()


def test_a_closed_bus_takes_no_display_calls(bench):
    with lptbus.open() as bus:
        lcd = bus.display()
    with pytest.raises(lptbus.Error, match="closed"):
        lcd.init()


@pytest.mark.parametrize("board", BOARDS[1:2], indirect=True)
def test_utf8_text_shows_its_glyphs_and_reads_back(board):
    bench, lcd = board
    with warnings.catch_warnings():
        warnings.simplefilter("error")  # nothing to warn about
        lcd.print("25°C →", row=0, col=0)
    assert "|25°C →          |" in bench.picture()
    assert lcd.read(row=0, count=6) == "25°C →"
    assert lcd.read_codes(row=0, count=6) == b"25\xdfC \x7e"


@pytest.mark.parametrize("board", BOARDS[1:2], indirect=True)
def test_a_character_the_rom_lacks_is_replaced_with_a_warning(board):
    _, lcd = board
    with pytest.warns(UnicodeWarning, match=r"2 characters have no glyph on this display's ROM \(A00\)"):
        lcd.print("é~ok", row=1, col=0)
    assert lcd.read(row=1, count=4) == "??ok"
    with warnings.catch_warnings():
        warnings.simplefilter("error", UnicodeWarning)  # strict: a lacking character is an error
        with pytest.raises(UnicodeWarning, match="1 character has"):
            lcd.print("\udcffk", row=1, col=0)  # a lone surrogate is no character either
    assert lcd.read(row=1, count=4) == "?kok"


@pytest.mark.parametrize("board", BOARDS[1:2], indirect=True)
def test_the_european_rom_and_raw_codes(board):
    _, lcd = board
    lcd.rom = "A02"
    assert lcd.rom == "a02"
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        lcd.print("é°→", row=0, col=0)
    assert lcd.read_codes(row=0, count=3) == b"\xe9\xb0\x1a"
    lcd.print(b"\xb1\x5c", row=0, col=0)  # bytes go as they are
    assert lcd.read(row=0, count=2) == "±\\"
    with pytest.raises(ValueError):
        lcd.rom = "a01"


def test_a_display_can_start_on_the_european_rom(bench):
    with lptbus.open() as bus:
        lcd = bus.display(rom="a02")
        lcd.init()
        lcd.print("ß")
        assert lcd.read(count=1) == "ß" and lcd.read_codes(count=1) == b"\xdf"
        assert "A02" in repr(lcd)
