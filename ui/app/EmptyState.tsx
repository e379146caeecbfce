export function EmptyState({ isLoading }: { isLoading: boolean }) {
  return (
    <div className="editor-empty-state">
      <p className="empty-kicker">{isLoading ? "Loading note" : "Nothing selected"}</p>
      <h2>{isLoading ? "Preparing your markdown file." : "Choose a note or pick a notebook folder to continue."}</h2>
    </div>
  );
}
