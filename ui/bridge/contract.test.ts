// @vitest-environment node
// The page's contract against the native half's, as `kelpa-invoke --contract`
// prints it from the command table itself: a command, an argument key, an
// event or the command route spelled differently on one side fails here.
// The README's test command builds the native half before the page's tests;
// KELPA_INVOKE names another build's kelpa-invoke.
import { execFileSync } from "node:child_process";
import { existsSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { COMMAND_ROUTE_PREFIX, COMMANDS, EVENTS } from "./contract";

const KELPA_INVOKE =
  process.env.KELPA_INVOKE ?? fileURLToPath(new URL("../../build/bin/kelpa-invoke", import.meta.url));

interface NativeContract {
  commandRoute: string;
  commands: Record<string, string[]>;
  events: string[];
}

// The order of a command's keys is no part of the contract.
const keySets = (commands: Record<string, readonly string[]>) =>
  Object.fromEntries(Object.entries(commands).map(([name, keys]) => [name, [...keys].sort()]));

// Without a native build (and none named) there is nothing to compare with.
describe.skipIf(process.env.KELPA_INVOKE === undefined && !existsSync(KELPA_INVOKE))(
  "the page and the native half agree",
  () => {
    let native: NativeContract;
    beforeAll(() => {
      native = JSON.parse(execFileSync(KELPA_INVOKE, ["--contract"], { encoding: "utf8" })) as NativeContract;
    });

    test("on every command and its argument keys", () => {
      expect(keySets(COMMANDS)).toEqual(keySets(native.commands));
    });

    test("on every event", () => {
      expect([...EVENTS].sort()).toEqual([...native.events].sort());
    });

    test("on the command route", () => {
      expect(COMMAND_ROUTE_PREFIX).toBe(native.commandRoute);
    });
  },
);
