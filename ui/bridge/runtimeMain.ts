// The entry of dist/runtime.js, the classic script the native shell injects at
// document start. Everything it needs is bundled in; it exports nothing.
import { installKelpaRuntime } from "./runtimeScript";

installKelpaRuntime(window);
