export function App() {
  return <main className="panel-shell">kelpa</main>;
}
