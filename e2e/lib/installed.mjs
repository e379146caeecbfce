// Which programs a desktop test needs that this machine lacks, so the test
// can skip with their names instead of failing on the first one it runs.
import { spawnSync } from "node:child_process";

export function missingCommands(commands) {
  return commands.filter((command) => spawnSync("sh", ["-c", 'command -v "$1"', "sh", command], { stdio: "ignore" }).status !== 0);
}

// A skip reason naming what is missing, or false when nothing is.
export function skipUnlessInstalled(commands) {
  const missing = missingCommands(commands);
  return missing.length ? `not installed: ${missing.join(", ")} (scripts/setup.sh)` : false;
}
