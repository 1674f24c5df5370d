#!/usr/bin/python3
"""A power unit that follows a script, for the README's pictures.

Usage: tools/screenshot-unit.py LINK CONTROL

Makes a pseudo-terminal, keeps a symbolic link to it at LINK and sends ten
reports a second with slowly changing values. The lamps follow the file
CONTROL, read before every report: the names of the lamps lit, one a line
("Ready", "Water 1", ...; "silent" sends nothing). The alarm lamp "ALARM"
lights by its own bit as the unit does.
"""
import math
import os
import signal
import sys
import time

# Lamps by byte and bit, as the unit sends them; each is lit while its bit
# is 0, except "ALARM", lit while its bit is 1.
LAMPS = {
    'Ready': (0, 0), 'ALARM': (0, 1), 'Heat ON': (0, 2), 'Heat Ready': (0, 3),
    'Intelock': (0, 4), 'Water 1': (0, 5), 'Water 2': (0, 6), 'FUSE': (0, 7),
    'DC OCR': (1, 0), 'Check SW': (1, 1), 'L Select': (1, 2), 'R Select': (1, 3),
    'F. Low': (1, 4), 'F. High': (1, 5), 'HF O.C.R.': (1, 6), 'L. Touch': (1, 7),
}
INTERVAL_SECONDS = 0.1


def status_bytes(lit):
    status = [0xFF, 0xFF]
    for name in lit:
        byte, bit = LAMPS[name]
        status[byte] &= ~(1 << bit)
    # The alarm lamp's bit is the other way round.
    status[0] ^= 1 << LAMPS['ALARM'][1]
    return status


def pair(status):
    digits = '0123456789ABCDEF'
    return digits[status & 0x0F] + digits[status >> 4]  # low nibble first


def report(seconds, lit):
    wave = math.sin(seconds / 20.0)
    fields = [
        (220 + 3 * wave, 3),                 # DC voltage, V
        (45 + 4 * wave, 3),                  # DC current, tenths of A
        (123 + 9 * wave, 3),                 # HF current, tenths of A
        (500, 4),                            # output setting, tenths of %
        (200 - 3 * wave, 4),                 # frequency, tenths of kHz
        (35 + 2 * wave, 3),                  # temperature 1, degrees
        (40 + math.sin(seconds / 45.0), 3),  # temperature 2, degrees
    ]
    digits = ''.join(f"{int(round(value)):0{width}d}" for value, width in fields)
    status = status_bytes(lit)
    return (digits + pair(status[0]) + pair(status[1]) + 'x\n').encode('ascii')


def lamps_wanted(control):
    try:
        with open(control, encoding='utf-8') as file:
            return [line.strip() for line in file if line.strip()]
    except FileNotFoundError:
        return ['Ready']


def main(link, control):
    master, slave = os.openpty()
    os.set_blocking(master, False)
    if os.path.lexists(link):
        os.remove(link)
    os.symlink(os.ttyname(slave), link)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    start = time.monotonic()
    try:
        while True:
            lit = lamps_wanted(control)
            if lit != ['silent']:
                try:
                    os.write(master, report(time.monotonic() - start, lit))
                except BlockingIOError:
                    pass  # nobody reads yet
            time.sleep(INTERVAL_SECONDS)
    finally:
        os.remove(link)


if __name__ == '__main__':
    if len(sys.argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        sys.exit(64)
    main(sys.argv[1], sys.argv[2])
