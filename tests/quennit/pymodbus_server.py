"""A Modbus/TCP server of an independent stack for the proxy reader's tests.

Serves a register image given as ADDRESS=VALUE arguments (holding registers,
any unit) and a device identification on 127.0.0.1, on a port the system
picks. Prints "PORT PID" once it listens; ends on SIGTERM, or by itself after
a minute so that it never outlives a broken test.
"""
import asyncio
import sys

from pymodbus.datastore import (ModbusSequentialDataBlock, ModbusServerContext,
                                ModbusSlaveContext)
from pymodbus.device import ModbusDeviceIdentification
from pymodbus.server.async_io import ModbusTcpServer

LIFETIME_SECONDS = 60


async def main():
    values = [0] * 65536
    for argument in sys.argv[1:]:
        address, value = argument.split("=")
        values[int(address)] = int(value, 0)
    block = ModbusSequentialDataBlock(0, values)
    store = ModbusSlaveContext(hr=block, zero_mode=True)
    context = ModbusServerContext(slaves=store, single=True)
    identity = ModbusDeviceIdentification(info_name={
        "VendorName": "Schneider-Electric",
        "ProductCode": "TCSEGDB23F24Fx",
        "MajorMinorRevision": "V2.1",
    })
    server = ModbusTcpServer(context, identity=identity, address=("127.0.0.1", 0))
    task = asyncio.create_task(server.serve_forever())
    await server.serving
    port = server.server.sockets[0].getsockname()[1]
    print(port, __import__("os").getpid(), flush=True)
    try:
        await asyncio.wait_for(task, LIFETIME_SECONDS)
    except asyncio.TimeoutError:
        pass


if __name__ == "__main__":
    asyncio.run(main())
