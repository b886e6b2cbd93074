#!/usr/bin/env python3
"""Writes, in the JSON form of `velanto-box dump`, an application box holding one
project with the three devices that scripts/run simulates, as the application
would have stored them after adding them. `velanto-box load` turns it into
orvana_db.box. Tests that need a stored project of their own build it with
`device` and `box`."""
import json
import sys

DEVICES = [  # address, model inputs, role, name, MAC and serial as devicesim derives them
    ("127.0.0.2", 8, "master", "Master 1", "ec254b", "ORV-127000000002"),
    ("127.0.0.3", 8, "slave", "Slave 1", "eccd29", "ORV-127000000003"),
    ("127.0.0.4", 4, "slave", "Slave 2", "ac2db5", "ORV-127000000004"),
]
PROJECT_ID = "P1765000000000"
PROJECT_NAME = "Demonstração"
BANDS = [("B1", "60"), ("B2", "250"), ("B3", "1k"), ("B4", "3k"), ("B5", "6k"), ("B6", "16k")]


def channel(n):
    cid = f"CH{n}"
    return {"$type": "ChannelModel", "id": cid, "name": f"Input {n}", "flag": False, "volbase": 30,
            "virtualname": cid, "virtualname1": cid}


def equalizer():
    return {"$type": "EqualizerModel", "name": "Custom",
            "frequencies": [{"$type": "Frequency", "id": b, "name": label, "value": 0} for b, label in BANDS]}


def zone(suffix, name, wrapper, side, ch, serial, mac):
    return {"$type": "ZoneModel", "id": f"Z{suffix}", "name": name, "active": True, "volume": 50, "balance": 50,
            "equalizer": equalizer(), "side": side, "wrapperId": wrapper, "channel": ch, "groupId": "",
            "maxVolumeLeft": 100, "maxVolumeRight": 100, "deviceSerial": serial, "deviceMacAddress": mac,
            "visible": True}


def device(ip, count, role, name, mac, serial, project_id=PROJECT_ID, project_name=PROJECT_NAME):
    wrappers, groups = [], []
    for n in range(1, count + 1):
        ch, w, zname = channel(n), f"ZW{n}", f"Zona {n}"
        wrappers.append({"$type": "ZoneWrapperModel", "id": w, "mode": "stereo",
                         "zone": zone(n, zname, w, "undefined", ch, serial, mac),
                         "monoZones": {"$type": "MonoZones",
                                       "left": zone(f"{n}L", zname + "L", w, "left", ch, serial, mac),
                                       "right": zone(f"{n}R", zname + "R", w, "right", ch, serial, mac)}})
        groups.append({"$type": "ZoneGroupModel", "id": f"G{n}", "name": f"Grupo {n}", "zones": []})
    return {"$type": "DeviceModel", "serialNumber": serial, "name": name, "ip": ip, "zoneWrappers": wrappers,
            "groups": groups, "version": "1.23", "type": role, "projectName": project_name, "active": True,
            "projectId": project_id, "macAddress": mac, "channels": [channel(n) for n in range(1, count + 1)]}


def box(devices, project_id=PROJECT_ID, project_name=PROJECT_NAME, entries=()):
    """The box holding one project of `devices`, made the current one, with
    any further entries."""
    project = {"$type": "ProjectModel", "id": project_id, "name": project_name, "devices": devices}
    return {"entries": [{"key": "projects", "value": [project]},
                        {"key": "lastProjectId", "value": project_id}, *entries]}


if __name__ == "__main__":
    json.dump(box([device(*d) for d in DEVICES]), sys.stdout, ensure_ascii=False, indent=1)
